// The report PDF read back with poppler: A4 with 2 cm margins, the blocks in their order, and the
// detail's blocks only with a detail.
#include "business/reports/reportpdf.h"

#include "poppler.h"
#include "reportsamples.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Business::Reports;
using namespace Qt::StringLiterals;

namespace {

using TestSupport::Poppler;

const ReportHeading kHeading{u"Tienda Lupita"_s, u"1 mar 2025 – 2 mar 2025"_s, true};

TEST(ReportPdf, TheBlocksAppearInOrderOnA4PagesWithTwoCentimetreMargins)
{
    const QByteArray pdf =
        ReportPdf::render(ReportPdf::blocks(ReportSamples::report(true), kHeading));
    const Poppler poppler(pdf);
    const QString info = poppler.run(u"pdfinfo"_s);
    EXPECT_TRUE(info.contains(u"595 x 842 pts (A4)"_s)) << info.toStdString();
    const QString text = poppler.text();
    const QStringList expected = {u"Tienda Lupita · Reporte 1 mar 2025"_s,
                                  u"Ventas $1,150.00 en 5 tickets"_s,
                                  u"Ganancia estimada $400.50"_s,
                                  u"Egresos $1,300.00 · Dinero neto -$150.00"_s,
                                  u"Membresías vendidas $350.00"_s,
                                  u"Por día"_s,
                                  u"Por forma de pago"_s,
                                  u"Efectivo $800.00"_s,
                                  u"Vales $50.00"_s,
                                  u"Por cajero"_s,
                                  u"Lupita"_s,
                                  u"$1,150.00"_s,
                                  u"Más vendidos"_s,
                                  u"Café 2.5 $700.00"_s,
                                  u"Descuentos por promoción"_s,
                                  u"Buen"_s,
                                  u"$35.50"_s,
                                  u"Clientes que más compran"_s,
                                  u"Saldo a crédito total $330.50"_s,
                                  u"Memo $80.00 $500.00"_s,
                                  u"Valor del inventario a costo $4,200.00"_s,
                                  u"Productos en existencia mínima"_s,
                                  u"Azúcar 2.5 5.0"_s,
                                  u"Sal 0.0 3.0"_s};
    // A table of one row reads back column by column, so its cells are looked for one by one.
    qsizetype at = 0;
    for (const QString &block : expected) {
        const qsizetype found = text.indexOf(block, at);
        EXPECT_GE(found, 0) << block.toStdString() << " after " << at << " in\n"
                            << text.toStdString();
        if (found >= 0)
            at = found + block.size();
    }
    // Nothing is painted inside the margins.
    const QString boxes = poppler.run(u"pdftotext"_s, {u"-bbox"_s});
    const QRegularExpression word(
        u"xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""_s);
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        ++words;
        EXPECT_GE(m.captured(1).toDouble(), 56.6);
        EXPECT_GE(m.captured(2).toDouble(), 56.6);
        EXPECT_LE(m.captured(3).toDouble(), 595.28 - 56.6);
        EXPECT_LE(m.captured(4).toDouble(), 841.89 - 56.6);
    }
    EXPECT_GT(words, 50);
}

TEST(ReportPdf, WithoutADetailThereIsNoExpensesLineAndNoCashierCustomerOrCreditTable)
{
    ReportHeading heading = kHeading;
    heading.memberships = false;
    const QList<ReportPdf::Block> blocks = ReportPdf::blocks(ReportSamples::report(false), heading);
    QStringList texts;
    for (const ReportPdf::Block &b : blocks)
        texts << b.text;
    EXPECT_EQ(texts,
              (QStringList{u"Tienda Lupita · Reporte 1 mar 2025 – 2 mar 2025"_s,
                           u"Ventas: $1,150.00 en 5 tickets"_s, u"Ganancia estimada: $400.50"_s,
                           u"Por día"_s, u"Por forma de pago"_s, u"Más vendidos"_s,
                           u"Descuentos por promoción"_s, u"Productos en existencia mínima"_s}));
    const QString text = Poppler(ReportPdf::render(blocks)).text();
    EXPECT_FALSE(text.contains(u"Egresos"_s));
    EXPECT_FALSE(text.contains(u"Cajero"_s));
    EXPECT_EQ(blocks[3], ReportPdf::table(u"Por día"_s, {u"Día"_s, u"Tickets"_s, u"Total"_s},
                                          {{u"2025-03-01"_s, u"3"_s, u"$650.00"_s},
                                           {u"2025-03-02"_s, u"2"_s, u"$500.00"_s}}));
}

TEST(ReportPdf, ALongReportFlowsOverPages)
{
    ReportData report = ReportSamples::report(true);
    for (int i = 0; i < 300; ++i)
        report.sales["top"].push_back(
            {{"descripcion", "Producto " + std::to_string(i)}, {"cantidad", 1}, {"importe", 10}});
    const Poppler poppler(ReportPdf::render(ReportPdf::blocks(report, kHeading)));
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(poppler.run(u"pdfinfo"_s));
    EXPECT_GT(pages.captured(1).toInt(), 5);
    EXPECT_TRUE(poppler.text().contains(u"Producto 299 1 $10.00"_s));
}

} // namespace
