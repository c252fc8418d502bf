// The quotation PDF read back with poppler: Letter pages, the page count on every page, the table
// header repeated and the business header once, the fonts embedded, amounts in the quotation's
// currency, and blank stored texts left out.
#include "customers/quotations/quotationpdf.h"
#include "poppler.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Customers;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

using TestSupport::Poppler;

// Used on expected texts, mainly those with separators or accents, before they are looked up in
// the page text.
QString plain(QString text)
{
    return Poppler::plain(std::move(text));
}

// The money here is in pesos whatever the currency; currency and rate change only how it is
// printed. The optional texts are blank in two ways, "" and "  ", so both must count as absent.
// 06:00 UTC on 1 April is midnight six hours behind UTC, and the PDF is expected to say
// 01/04/2026.
Json header(const char *currency = "MXN", double rate = 1)
{
    return Json{{"folio", 42},
                {"moneda", currency},
                {"tipo_cambio", rate},
                {"creado_en", "2026-03-02T18:00:00Z"},
                {"vence_en", "2026-04-01T06:00:00Z"},
                {"cliente_nombre", "Rosa Pérez"},
                {"cliente_telefono", "5512345678"},
                {"cliente_correo", ""},
                {"cliente_rfc", "  "},
                {"atendio", "Laura"},
                {"subtotal", 1000},
                {"descuento", 0},
                {"con_iva", false},
                {"iva", 0},
                {"total", 1000},
                {"dias_vigencia", 30},
                {"condiciones", ""},
                {"emisor_rfc", ""}};
}

// The descriptions are numbered from 1 so that a test can tell which row landed on which page. The
// rows don't have to add up to the header: five of them make 50 pesos while the header says 1000,
// and the PDF prints the header's totals.
Json lines(int count)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"cantidad", 1},
                        {"descripcion", "Tornillo " + std::to_string(i)},
                        {"nota", nullptr},
                        {"precio_lista", nullptr},
                        {"precio_unitario", 10},
                        {"descuento", 0}});
    return rows;
}

// The fonts must be loaded before the PDF is built, so each build goes through here instead of
// relying on an earlier test having loaded them.
QByteArray build(const Json &h, const Json &rows)
{
    loadQuotationFonts(QStringLiteral(VENDALIA_FONTS_DIR)); // the program embeds the same files
    return buildQuotationPdf(h, rows, u"Ferretería Luna"_s);
}

TEST(QuotationPdf, LongQuotationFlowsOverLetterPages)
{
    // Seventy rows are enough to need at least three pages, which gives a first, a middle and a
    // last page to check.
    const Poppler pdf(build(header(), lines(70)));
    const int pages = pdf.pages();
    ASSERT_GE(pages, 3);
    // Letter is 8.5 × 11 inches; at 72 points per inch that is 612 × 792.
    EXPECT_TRUE(pdf.run(u"pdfinfo"_s).contains(u"612 x 792 pts"_s));
    for (int n = 1; n <= pages; ++n) {
        SCOPED_TRACE(n);
        const QString text = pdf.page(n);
        // The footer carries the total as well as the page's own number, so the first page already
        // has to know how many will follow.
        EXPECT_TRUE(text.contains(plain(u"COT-0042 · Página %1 de %2"_s.arg(n).arg(pages))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"DESCRIPCIÓN"_s));
        // The title belongs to the business header, so it must be on page 1 and missing from the
        // rest, unlike the table header checked above.
        EXPECT_EQ(text.contains(u"COTIZACIÓN"_s), n == 1);
    }
    // Every line printed once, in order, the last one on the last page.
    EXPECT_TRUE(pdf.page(pages).contains(u"Tornillo 70 "_s));
    // Joining the first two pages keeps the order check valid even if the page break falls between
    // rows 9 and 10. The blank after each number stops "Tornillo 1" from matching "Tornillo 10".
    const QString all = pdf.page(1) + pdf.page(2);
    EXPECT_LT(all.indexOf(u"Tornillo 9 "_s), all.indexOf(u"Tornillo 10 "_s));
}

TEST(QuotationPdf, EmbedsTheDocumentFonts)
{
    const QString fonts = Poppler(build(header(), lines(2))).run(u"pdffonts"_s);
    // pdffonts prints two heading lines before its list, and mid(2) drops them.
    const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    // Without this the loop below would pass on an empty list, with no font looked at.
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    // In a pdffonts row the encoding is followed by the "embedded" column, so Identity-H and then
    // "yes" means the font travels inside the PDF.
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(u"Identity-H\\s+yes\\s"_s)))
            << "not embedded: " << row.toStdString();
    EXPECT_TRUE(fonts.contains(u"Manrope-Regular"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u"Manrope-Bold"_s));
    EXPECT_TRUE(fonts.contains(u"JetBrainsMono"_s));
}

// Texts that must be missing matter as much as those present: a blank field should leave out its
// label too.
TEST(QuotationPdf, AmountsCurrencyNoteAndOptionalTexts)
{
    struct Case
    {
        const char *name;
        Json header;
        QStringList present, absent;
    };
    // 1000 pesos at 20 pesos per euro must print as €50.00 EUR, and the currency note must name
    // EUR, not USD.
    Json eur = header("EUR", 20);
    eur["subtotal"] = 1000;
    eur["descuento"] = 0;
    eur["total"] = 1000;
    Json withTexts = header();
    withTexts["emisor_rfc"] = "XAXX010101000";
    withTexts["cliente_rfc"] = "LUNR800101AB1";
    withTexts["condiciones"] = "Pago al contado";
    // The IVA label depends on con_iva: the case with blank texts has it off and expects no "IVA
    // 16" at all.
    withTexts["con_iva"] = true;
    withTexts["iva"] = 160;
    // Dividing by this rate would print "inf". It is read as 1 instead, so the 1000 keeps its
    // figure and gets the USD code.
    Json noRate = header("USD", 0);
    const Case cases[] = {
        {"euros at 20",
         eur,
         {u"€50.00 EUR"_s, u"Precios en euros (EUR). Tipo de cambio: $20.00 MXN por 1 EUR"_s},
         {u"MXN por 1 USD"_s}},
        {"blank texts are absent",
         header(),
         {u"Precios en moneda nacional (MXN)"_s, u"Vendedor: Ferretería Luna"_s, u"5512345678"_s,
          u"Esta cotización es válida por 30 días, hasta el 01/04/2026."_s},
         {u"RFC"_s, u"Condiciones"_s, u"IVA 16"_s, u"Descuento"_s}},
        {"seller RFC, customer RFC, conditions, IVA",
         withTexts,
         {u"RFC del vendedor: XAXX010101000 · Ferretería Luna"_s, u"RFC: LUNR800101AB1"_s,
          u"Condiciones: Pago al contado"_s, u"IVA 16 %"_s},
         {}},
        {"a foreign row without a rate reads it as 1",
         noRate,
         {u"$1,000.00 USD"_s},
         {u"inf"_s, u"nan"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Five rows leave room for the totals, the note and the conditions on page 1, the only
        // page read here.
        const QString text = Poppler(build(c.header, lines(5))).page(1);
        for (const QString &p : c.present)
            EXPECT_TRUE(text.contains(plain(p)))
                << p.toStdString() << "\nin: " << text.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
}

TEST(QuotationPdf, LinesShowCatalogPriceNoteAndDiscount)
{
    // 1.5 × 100 less the discount of 10 gives 140. The quantity prints with three decimals, and
    // since the list price of 120 differs from the price charged it appears before it as "Antes".
    const Json rows = Json::array({{{"cantidad", 1.5},
                                    {"descripcion", "Cable"},
                                    {"nota", "Calibre 12"},
                                    {"precio_lista", 120},
                                    {"precio_unitario", 100},
                                    {"descuento", 10}}});
    const QString text = Poppler(build(header(), rows)).page(1);
    for (const QString &p :
         {u"1.500"_s, u"Cable Calibre 12"_s, u"Antes $120.00 $100.00"_s, u"$10.00"_s, u"$140.00"_s})
        EXPECT_TRUE(text.contains(p)) << p.toStdString() << "\nin: " << text.toStdString();
    // The file name is the folio in its padded form, 42 as COT-0042.
    EXPECT_EQ(quotationPdfFileName(header()), u"COT-0042.pdf"_s);
}

} // namespace
