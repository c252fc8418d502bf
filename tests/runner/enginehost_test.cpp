/*
 * Checks where the engine's library is looked for and how a failed start is reported.
 */
#include "enginehost.h"

#include "support.h"

#include <QTemporaryDir>
#include <QWidget>

using namespace Qt::StringLiterals;

// The library is found beside the executable, whatever the working folder is.
TEST(EngineHost, ResolvesTheLibraryAgainstTheProgramFolder)
{
    EXPECT_EQ(EngineHost::libraryPath(u"/opt/vendalia"_s), u"/opt/vendalia/data/app.so"_s);
    EXPECT_EQ(EngineHost::libraryPath(u"/opt/vendalia/"_s), u"/opt/vendalia/data/app.so"_s);
}

TEST(EngineHost, MissingLibraryIsReportedNotCrashed)
{
    // The folder exists but holds no library, so start must return false and leave the path it
    // tried in the error text.
    QTemporaryDir empty;
    QWidget host;
    EngineHost engine;
    EXPECT_FALSE(engine.start(empty.path(), &host, {}));
    EXPECT_TRUE(engine.error().contains(u"data/app.so"_s));
}
