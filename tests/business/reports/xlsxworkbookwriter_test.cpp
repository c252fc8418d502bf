// The workbook writer: its parts byte for byte on the cases that matter, and whole workbooks read
// back by a real spreadsheet reader (openpyxl) and by the zip reader of Python.
#include "business/reports/xlsxworkbookwriter.h"

#include "core/json/row.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace Business::Reports;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// The start of the expected worksheet text. The comparison is exact, so a change in the
// declaration, the namespace or the spacing between them fails every test that uses sheetXml.
const QString kHead =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"_s;

// Wraps the expected rows in the fixed start and end of a worksheet; an empty argument describes a
// sheet without rows.
QString sheetXml(const QString &rows)
{
    return kHead + rows + u"</sheetData></worksheet>"_s;
}

TEST(XlsxWorkbookWriter, CellsOfTheFirstRowAreBoldAndEmptyCellsKeepTheirColumns)
{
    const XlsxRow titles{u"Día"_s, u"Tickets"_s, u"Total"_s};
    // The same titles are given twice to show that only row 1 gets style 1. In row 3 the empty
    // cell writes nothing, yet 12.0 still lands in C3 because the reference comes from the
    // position. An empty row keeps its number, so the next one is row 5. The double 12.0 is
    // written as 12.0 and the integer as 12.
    EXPECT_EQ(
        XlsxWorkbookWriter::buildWorksheetXml(
            {titles, titles, {u"a"_s, std::monostate{}, 12.0}, {}, {qint64(12)}}),
        sheetXml(
            u"<row r=\"1\">"
            "<c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">Día</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">Tickets</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\" s=\"1\"><is><t "
            "xml:space=\"preserve\">Total</t></is></c></row>"
            "<row r=\"2\">"
            "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Día</t></is></c>"
            "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Tickets</t></is></c>"
            "<c r=\"C2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Total</t></is></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a</t></is></c>"
            "<c r=\"C3\"><v>12.0</v></c></row>"
            "<row r=\"4\"></row>"
            "<row r=\"5\"><c r=\"A5\"><v>12</v></c></row>"_s));
    // The bold style belongs to the first row whatever the cell holds, so a number there gets it
    // too.
    EXPECT_EQ(XlsxWorkbookWriter::buildWorksheetXml({{5.5}}),
              sheetXml(u"<row r=\"1\"><c r=\"A1\" s=\"1\"><v>5.5</v></c></row>"_s));
    EXPECT_EQ(XlsxWorkbookWriter::buildWorksheetXml({}), sheetXml({}));
    // A value that is no finite number leaves its cell out; never a formula.
    const QString odd = XlsxWorkbookWriter::buildWorksheetXml(
        {{},
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          u"=1+1"_s}});
    // NaN and infinity would have been A2 and B2; both are skipped and the text stays in C2. The
    // leading equals sign goes out as an inline string, which a spreadsheet shows as text and does
    // not calculate.
    EXPECT_EQ(odd, sheetXml(u"<row r=\"1\"></row><row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t "
                            u"xml:space=\"preserve\">=1+1</t>"
                            "</is></c></row>"_s));
    EXPECT_FALSE(odd.contains(u"<f>"_s));
}

TEST(XlsxWorkbookWriter, NumberText)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // Whole numbers get ".0" and minus zero loses its sign. Exponents appear at 1e21 and at 1e-7,
    // while 1e-6 and 123456789012345680000.0 are written out in full. The sum 0.1 + 0.2 keeps all
    // the digits needed to read the same double back. Values that are not finite give an empty
    // text.
    const Case cases[] = {
        {12, "12.0"},
        {0.1, "0.1"},
        {0, "0.0"},
        {-0.0, "0.0"},
        {-3.25, "-3.25"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1e-7, "1e-7"},
        {-2.5e-7, "-2.5e-7"},
        {1e-6, "0.000001"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234.5, "1234.5"},
        {100, "100.0"},
        {0.000123, "0.000123"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XlsxWorkbookWriter::numberText(c.value), QLatin1String(c.text)) << c.text;
}

TEST(XlsxWorkbookWriter, ColumnNamesEscapingAndSheetNames)
{
    // Column letters have no zero digit, so the index after Z (25) is AA (26) and the one after ZZ
    // (701) is AAA (702). XFD, index 16383, is the last column a worksheet can have.
    const std::pair<int, const char *> columns[] = {{0, "A"},    {25, "Z"},    {26, "AA"},
                                                    {27, "AB"},  {51, "AZ"},   {52, "BA"},
                                                    {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto &[index, name] : columns)
        EXPECT_EQ(xlsxColumnName(index), QLatin1String(name)) << index;

    EXPECT_EQ(escapeXmlText(u"a<b & \"c\" > 'd'"_s), u"a&lt;b &amp; &quot;c&quot; &gt; 'd'"_s);
    // XML 1.0 allows tab, line feed and carriage return but no other control character below the
    // space, so the other three vanish without a replacement.
    EXPECT_EQ(escapeXmlText(u"x\u0007y\ttab\nline\rret\u000Bv\u001Fz"_s),
              u"xy\ttab\nline\rretvz"_s);
    // A high surrogate followed by a letter and a low one with nothing before it are halves of no
    // character. They are dropped, as are U+FFFE and U+FFFF, which XML forbids; the letters around
    // them stay.
    const QChar lone[] = {QChar(0xD83D), u'a', QChar(0xDE00), QChar(0xFFFE), QChar(0xFFFF), u'b'};
    EXPECT_EQ(escapeXmlText(QStringView(lone, 6)), u"ab"_s);
    EXPECT_EQ(escapeXmlText(u"café 😀"_s), u"café 😀"_s);

    // Each forbidden character becomes one space and nothing is trimmed, so the closing bracket
    // leaves a space at the end.
    EXPECT_EQ(XlsxWorkbookWriter::sheetName(u"a/b:c[d]"_s), u"a b c d "_s);
    EXPECT_EQ(XlsxWorkbookWriter::sheetName(u"?*\\"_s), u"   "_s);
    EXPECT_EQ(XlsxWorkbookWriter::sheetName(QString(40, u'x')), QString(31, u'x'));
    // Cut on code points: thirty emoji stay whole, none is split.
    QString faces;
    for (int i = 0; i < 40; ++i)
        faces += u"😀"_s;
    // The size counts UTF-16 units and each of these emoji takes two: 62 units are 31 emoji, so
    // the limit of 31 counts code points.
    EXPECT_EQ(XlsxWorkbookWriter::sheetName(faces).size(), 62);
}

// Python reading the written file: the zip entries and what openpyxl finds in each sheet.
struct ReadBack
{
    // The file object closes at the end of the constructor, so the bytes are on disk before run
    // starts Python on them.
    explicit ReadBack(const QByteArray &bytes)
    {
        path = dir.filePath(u"libro.xlsx"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Json run(const char *script) const
    {
        // The system's Python is preferred over whatever the path finds first. The script goes in
        // through -c, which makes the workbook's path sys.argv[1].
        QProcess python;
        python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
                     {u"-c"_s, QString::fromUtf8(script), path});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // Parsing with exceptions off turns broken output into a discarded value, so callers first
        // check for an object or an array.
        return Json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
    }
    QTemporaryDir dir;
    QString path;
};

constexpr char kZipEntries[] = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    print(json.dumps({"bad": bad, "entries": [[i.filename, i.compress_type, i.is_dir(), list(i.date_time)]
                                              for i in z.infolist()]}))
)";

// Filters added later are matched first, so the ignore line makes an exception to the rule that
// turns warnings into errors. Cells without a value are left out of the output, and each one kept
// carries its coordinate, so a gap remains visible.
constexpr char kOpenpyxl[] = R"(
import json, sys, warnings
warnings.simplefilter("error")
# The styles part names no cell style ("Normal"): optional in the format, openpyxl only notes it.
warnings.filterwarnings("ignore", message="Workbook contains no default style")
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        rows.append([[c.coordinate, c.value, c.data_type, bool(c.font.b)] for c in row if c.value is not None])
    out.append({"title": ws.title, "rows": rows})
print(json.dumps(out))
)";

// Small data with the awkward cases: a slash in a sheet name, markup characters and both quotes in
// a text, a double next to an integer, and an empty cell between two filled ones.
QList<XlsxSheet> twoSheets()
{
    return {
        {u"Resumen"_s,
         {{u"Concepto"_s, u"Valor"_s},
          {u"Ventas"_s, 1234.5},
          {u"Tickets"_s, 5.0},
          {u"Texto <&>\"'"_s, qint64(7)}}},
        {u"Por día/mes"_s, {{u"Día"_s, u"Total"_s}, {u"2025-03-01"_s, std::monostate{}, 0.1}}},
    };
}

TEST(XlsxWorkbookWriter, TheArchiveHoldsThePartsInOrderAllDeflatedWithoutFolders)
{
    const QByteArray bytes = XlsxWorkbookWriter::write(twoSheets());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, XlsxWorkbookWriter::write(twoSheets())); // deterministic
    const Json zip = ReadBack(bytes).run(kZipEntries);
    ASSERT_TRUE(zip.is_object());
    EXPECT_TRUE(zip["bad"].is_null());
    std::vector<std::string> names;
    for (const Json &entry : zip["entries"]) {
        names.push_back(entry[0]);
        EXPECT_EQ(entry[1], 8) << entry[0];
        EXPECT_FALSE(entry[2].get<bool>()) << entry[0];
        // Every entry carries the same fixed date in place of the clock's, without which two equal
        // workbooks written at different moments would differ.
        EXPECT_EQ(entry[3].dump(), "[2024,1,1,0,0,0]");
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                        "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                        "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
}

TEST(XlsxWorkbookWriter, ASpreadsheetReaderFindsTheSheetsCellsAndTypes)
{
    const Json book = ReadBack(XlsxWorkbookWriter::write(twoSheets())).run(kOpenpyxl);
    ASSERT_TRUE(book.is_array()) << book.dump();
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0]["title"], "Resumen");
    EXPECT_EQ(book[1]["title"], "Por día mes");
    // The dumps are compared because 5.0 and 5 are equal as JSON numbers but differ as text, so
    // this also checks which cells come back as integers.
    EXPECT_EQ(book[0]["rows"].dump(),
              Json::parse(R"([[["A1","Concepto","s",true],["B1","Valor","s",true]],
                              [["A2","Ventas","s",false],["B2",1234.5,"n",false]],
                              [["A3","Tickets","s",false],["B3",5.0,"n",false]],
                              [["A4","Texto <&>\"'","s",false],["B4",7,"n",false]]])")
                  .dump());
    EXPECT_EQ(book[1]["rows"].dump(),
              Json::parse(R"([[["A1","Día","s",true],["B1","Total","s",true]],
                              [["A2","2025-03-01","s",false],["C2",0.1,"n",false]]])")
                  .dump());
}

} // namespace
