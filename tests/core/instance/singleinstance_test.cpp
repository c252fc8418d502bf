#include "core/instance/singleinstance.h"

#include "support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::SingleInstance;
using TestSupport::runTask;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    QString store(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

// A later start on the same store hands its link to the program that holds the store, also when
// that program only begins to listen while the later start is trying; a start on another store
// reaches nobody.
TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentsToTheProgramOfTheSameStore)
{
    SingleInstance running(store("almacen.json"));
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    const QStringList link{u"--url=vendalia://abrir?reservar=t1&nombre=Caf%C3%A9"_s, u"--admin"_s};

    auto early = SingleInstance::forward(store("almacen.json"), link);
    ASSERT_TRUE(running.listen()); // after the later start's first try
    EXPECT_TRUE(runTask(std::move(early)));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), link);

    EXPECT_TRUE(runTask(SingleInstance::forward(store("almacen.json"), {u"--url=otra"_s})));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(1).at(0).toStringList(), QStringList{u"--url=otra"_s});

    EXPECT_FALSE(runTask(SingleInstance::forward(store("otro.json"), link, 300ms)));
    EXPECT_EQ(received.size(), 2);
    EXPECT_NE(SingleInstance::channelName(store("almacen.json")),
              SingleInstance::channelName(store("otro.json")));
}

// A program that ended by a crash leaves its channel's name behind; the next program holding the
// store takes it over instead of leaving later starts without an answer.
TEST_F(SingleInstanceTest, ANameLeftByAProgramThatEndedIsTakenOver)
{
    SingleInstance running(store("almacen.json"));
    QFile left(QDir::tempPath() + u'/' + running.name());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();

    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    EXPECT_TRUE(runTask(SingleInstance::forward(store("almacen.json"), {u"--url=x"_s})));
    EXPECT_EQ(received.size(), 1);
}

} // namespace
