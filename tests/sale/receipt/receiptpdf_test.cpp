// The receipt PDF as a PDF reader sees it: page size of the roll, the embedded fonts, the texts in
// print order; and what reaches the printer.
#include "sale/receipt/documentfonts.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptprinter.h"

#include "poppler.h"
#include "support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

using TestSupport::Poppler;

// Builds the one receipt most tests here read. The first two lines are there whatever lineCount
// is; anything above two adds plain soda lines, so 3 gives one and 40 gives 38. The amounts are
// passed in ready-made and do not follow lineCount: 175.00 paid less the total of 168.80 leaves
// the 6.20 of change.
Sale::ReceiptDocument saleReceipt(const char *settings, int lineCount = 3)
{
    Sale::loadDocumentFonts(
        QStringLiteral(VENDALIA_FONTS_DIR)); // the program embeds the same files
    Json lines = Json::array();
    lines.push_back(Json::parse(
        R"({"descripcion": "Jamón de pavo", "cantidad": 0.75, "unidad": "kg", "importe": 105.0})"));
    lines.push_back(Json::parse(
        R"j({"descripcion": "Leche entera 1 L", "cantidad": 2, "bruto": 52.0, "importe": 46.8,
                                    "descuento": 5.2, "promocion": "Lácteos 10% (del 01/03/2026 al 31/03/2026)"})j"));
    // Starts at 2 because two lines are already in the array. Each of these is short enough to
    // take one text row, which the page height test relies on.
    for (int i = 2; i < lineCount; ++i)
        lines.push_back(
            Json{{"descripcion", "Refresco de cola 600 ml"}, {"cantidad", 1}, {"importe", 18.0}});
    // The order test depends on the last two arguments: true brings out the sentence about a sale
    // made without connection, and 5.0 is the discount on the whole sale, printed apart from the
    // 5.20 taken off the milk line.
    return Sale::buildReceiptPdf(
        u"Ana López"_s, QDateTime(QDate(2026, 3, 9), QTime(14, 5)),
        u"a1b2c3d4-0000-4000-8000-000000000001"_s, Json::parse(settings), lines,
        u"Abarrotes Lupita"_s, 6.2, 168.8,
        Json::parse(
            R"([{"metodo": "efectivo", "monto": 175.0, "referencia": "USD 10.00 × 17.50"}])"),
        true, 5.0);
}

// Takes one side of the page out of what pdfinfo prints: index 1 is the width and 2 the height, in
// points, after the capture groups of the pattern. Without a match the captured text is empty and
// the result is 0, so the caller's comparison fails as well.
double pageSide(const QString &info, int index)
{
    const QRegularExpressionMatch m =
        QRegularExpression(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_s).match(info);
    EXPECT_TRUE(m.hasMatch()) << info.toStdString();
    return m.captured(index).toDouble();
}

TEST(ReceiptPdf, PageIsTheRollWidthAndAsTallAsTheContent)
{
    struct Case
    {
        const char *settings;
        // In points, 72 to the inch: 80 mm is 80 / 25.4 * 72 = 226.77. The 58 mm roll gets a page
        // of 161.57, which is 57 mm. Settings without a width count as 80 mm.
        double width;
    };
    for (const Case &c :
         {Case{R"({"ancho": 58})", 161.57}, Case{R"({"ancho": 80})", 226.77}, Case{"{}", 226.77}}) {
        SCOPED_TRACE(c.settings);
        const Sale::ReceiptDocument shortOne = saleReceipt(c.settings, 3);
        const Sale::ReceiptDocument longOne = saleReceipt(c.settings, 40);
        const QString info = Poppler(shortOne.pdf).run(u"pdfinfo"_s, {});
        EXPECT_TRUE(info.contains(u"Pages:           1"_s)) << info.toStdString();
        EXPECT_NEAR(pageSide(info, 1), c.width, 0.01);
        // The size reported with the document has to agree with the one written inside the PDF.
        EXPECT_NEAR(pageSide(info, 2), shortOne.pageSize.height(), 0.01);
        const QString longInfo = Poppler(longOne.pdf).run(u"pdfinfo"_s, {});
        // 37 more lines of one text row each
        EXPECT_GT(pageSide(longInfo, 2), pageSide(info, 2) + 37 * 8);
    }
}

TEST(ReceiptPdf, EmbedsTheDocumentFonts)
{
    const QString fonts = Poppler(saleReceipt("{}").pdf).run(u"pdffonts"_s, {});
    // pdffonts starts with a row of column names and a row of dashes; both are dropped. The check
    // below keeps the loop from passing on an empty list.
    const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    for (const QString &row : rows) {
        EXPECT_TRUE(row.contains(u"JetBrainsMono"_s)) << row.toStdString();
        // columns: name, type, encoding, emb, sub, uni, object, generation
        EXPECT_TRUE(row.contains(QRegularExpression(u"Identity-H\\s+yes\\s"_s)))
            << "not embedded: " << row.toStdString();
    }
    EXPECT_TRUE(fonts.contains(u"JetBrainsMono-Bold"_s)) << fonts.toStdString();
}

TEST(ReceiptPdf, TextsComeOutInPrintOrder)
{
    for (const char *settings : {R"({"ancho": 58})", R"({"ancho": 80, "letra": "grande"})"}) {
        SCOPED_TRACE(settings);
        QString text = Poppler(saleReceipt(settings).pdf).run(u"pdftotext"_s, {u"-layout"_s});
        // Column gaps and line breaks become single spaces, so the pieces match whatever the roll
        // width does to wrapping and alignment.
        text.replace(QRegularExpression(u"\\s+"_s), u" "_s);
        const QStringList inOrder = {
            u"Abarrotes Lupita"_s,
            u"09/03/2026 14:05"_s,
            u"Folio A1B2C3D4"_s,
            u"Cliente: Ana López"_s,
            u"0.750 kg Jamón de pavo"_s,
            u"$105.00"_s,
            u"2 Leche entera 1 L"_s,
            u"$52.00"_s,
            u"Lácteos 10%"_s,
            u"-$5.20"_s,
            u"1 Refresco"_s,
            u"Descuento a la venta"_s,
            u"-$5.00"_s,
            u"TOTAL"_s,
            u"$168.80"_s,
            u"Efectivo"_s,
            u"$175.00"_s,
            u"USD 10.00 × 17.50"_s,
            u"Cambio"_s,
            u"$6.20"_s,
            u"Venta sin conexión: se sincronizará al volver la red."_s,
            u"¡Gracias por su compra!"_s,
        };
        // Each search starts where the previous piece ended, which turns a plain text search into
        // a check of the order. A missing piece leaves the position alone, so the later ones are
        // still judged on their own.
        qsizetype at = 0;
        for (const QString &piece : inOrder) {
            const qsizetype found = text.indexOf(piece, at);
            EXPECT_GE(found, 0) << "missing or out of order: " << piece.toStdString()
                                << "\nin: " << text.toStdString();
            if (found >= 0)
                at = found + piece.size();
        }
    }
}

// Stands in for a real printer: keeps each job's name and bytes and reports success at once.
class RecordingPrinter final : public Sale::ReceiptPrinter
{
public:
    QCoro::Task<bool> print(Sale::ReceiptDocument document, QString jobName) override
    {
        jobs.append({jobName, document.pdf});
        co_return true;
    }
    QList<std::pair<QString, QByteArray>> jobs;
};

TEST(ReceiptPrinting, SendsTheReceiptBytesAsTicketJobOfTheSale)
{
    RecordingPrinter printer;
    const Sale::ReceiptDocument document = saleReceipt("{}");
    const bool printed = TestSupport::runTask(
        Sale::printReceipt(printer, document, u"a1b2c3d4-0000-4000-8000-000000000001"_s));
    EXPECT_TRUE(printed);
    ASSERT_EQ(printer.jobs.size(), 1);
    // The job name carries the whole sale id, while the paper shows only its first eight
    // characters in capitals as the folio.
    EXPECT_EQ(printer.jobs[0].first, u"ticket-a1b2c3d4-0000-4000-8000-000000000001"_s);
    EXPECT_EQ(printer.jobs[0].second, document.pdf);
    EXPECT_TRUE(document.pdf.startsWith("%PDF"));
}

} // namespace
