// The wrapping row of fields: which places share a line at a given width, how the room left on a
// line is shared, the text kept under its field, and the height the row asks for.
#include "customers/ui/quotations/wrappingrow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <map>

using namespace Customers::Ui;
using namespace Qt::StringLiterals;

namespace {

// Three fields, the second with a text under it, and a button centred beside them.
struct FieldsAndButton
{
    FieldsAndButton()
    {
        // As tall as the outlined fields, so the button is shorter than they are.
        for (int i = 0; i < 3; ++i) {
            fields[i] = new QLineEdit(&host);
            fields[i]->setMinimumHeight(56);
        }
        under = new QLabel(u"Empresa o persona"_s, &host);
        button = new QPushButton(u"Elegir fecha"_s, &host);
        row = new WrappingRow(200, &host);
        row->addPlace(fields[0]);
        row->addPlace(fields[1], under);
        row->addPlace(fields[2]);
        row->addPlace(button, nullptr, 0, true);
    }
    void layOut(int width)
    {
        host.resize(width, row->heightForWidth(width));
        row->setGeometry(QRect(0, 0, width, row->heightForWidth(width)));
    }
    // The line each place landed on, counted from 0: places whose heights overlap share one.
    std::vector<int> lines() const
    {
        const std::vector<QWidget *> places = {fields[0], fields[1], fields[2], button};
        std::vector<QWidget *> byTop = places;
        std::sort(byTop.begin(), byTop.end(),
                  [](QWidget *a, QWidget *b) { return a->geometry().top() < b->geometry().top(); });
        std::map<QWidget *, int> lineOf;
        int line = -1, bottom = -1;
        for (QWidget *w : byTop) {
            if (w->geometry().top() > bottom)
                ++line;
            bottom = std::max(bottom, w->geometry().bottom());
            lineOf[w] = line;
        }
        std::vector<int> out;
        for (QWidget *w : places)
            out.push_back(lineOf[w]);
        return out;
    }

    QWidget host;
    QLineEdit *fields[3] = {};
    QLabel *under = nullptr;
    QPushButton *button = nullptr;
    WrappingRow *row = nullptr;
};

} // namespace

TEST(WrappingRow, PlacesMoveToNewLinesAsTheWidthRunsShort)
{
    const struct
    {
        int width;
        std::vector<int> lines; // fields 1 to 3, then the button
    } cases[] = {
        {1000, {0, 0, 0, 0}}, // a desktop window: one line
        {700, {0, 0, 0, 1}},  // three fields fit, the button goes under them
        {450, {0, 0, 1, 1}},  // two fields a line, the third with the button
        {150, {0, 1, 2, 3}},  // narrower than one field: one place a line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        FieldsAndButton r;
        r.layOut(c.width);
        EXPECT_EQ(r.lines(), c.lines);
        for (QWidget *w :
             std::initializer_list<QWidget *>{r.fields[0], r.fields[1], r.fields[2], r.button}) {
            EXPECT_GE(w->geometry().left(), 0);
            EXPECT_LE(w->geometry().right(), c.width - 1) << "nothing reaches past the row";
        }
        // The row asks for the height its lines take, the text under the field included.
        EXPECT_LE(r.under->geometry().bottom(), r.row->heightForWidth(c.width));
        EXPECT_LE(r.button->geometry().bottom(), r.row->heightForWidth(c.width));
    }
}

TEST(WrappingRow, ALineSharesItsRoomAndKeepsTheTextUnderItsField)
{
    FieldsAndButton r;
    r.layOut(1000);
    // The fields share what the button leaves; the button keeps its own width.
    const int w0 = r.fields[0]->width(), w1 = r.fields[1]->width(), w2 = r.fields[2]->width();
    EXPECT_LE(std::abs(w0 - w1), 2);
    EXPECT_LE(std::abs(w1 - w2), 2);
    EXPECT_EQ(r.button->width(), r.button->sizeHint().width());
    EXPECT_EQ(r.button->geometry().right(), 999) << "the line is filled to its end";
    EXPECT_GT(w0, 200);
    // The text is under its own field, as wide as it, and the button is centred on the fields.
    EXPECT_EQ(r.under->geometry().left(), r.fields[1]->geometry().left());
    EXPECT_EQ(r.under->width(), r.fields[1]->width());
    EXPECT_GT(r.under->geometry().top(), r.fields[1]->geometry().bottom());
    EXPECT_LE(std::abs(r.button->geometry().center().y() - r.fields[0]->geometry().center().y()),
              1);

    // Three fields alone on a line take the whole width between them.
    r.layOut(700);
    EXPECT_EQ(r.fields[2]->geometry().right(), 699);
    EXPECT_EQ(r.button->geometry().left(), 0);
}

TEST(WrappingRow, AHiddenPlaceTakesNoRoom)
{
    FieldsAndButton r;
    r.fields[1]->hide();
    r.under->hide();
    r.layOut(450);
    // Without the second field, the first and third share the first line.
    EXPECT_EQ(r.fields[0]->geometry().top(), r.fields[2]->geometry().top());
}
