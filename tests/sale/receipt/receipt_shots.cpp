// The 58 and 80 mm receipts of a sale with a promotion, a discount, a weighed line, a
// foreign-currency payment and change, written as PDF files for people to look at (pdftoppm turns
// them into PNGs).
#include "sale/receipt/documentfonts.h"
#include "sale/receipt/receiptdocument.h"

#include "shots.h"
#include "support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

Sale::ReceiptDocument sampleReceipt(const char *settings)
{
    Sale::loadDocumentFonts(QStringLiteral(VENDALIA_FONTS_DIR));
    const Json lines = Json::parse(R"j([
        {"descripcion": "Jamón de pavo", "cantidad": 0.75, "unidad": "kg", "importe": 105.0},
        {"descripcion": "Leche entera 1 L", "cantidad": 2, "bruto": 52.0, "importe": 46.8, "descuento": 5.2,
         "promocion": "Lácteos 10% (del 01/03/2026 al 31/03/2026)"},
        {"descripcion": "Refresco de cola 600 ml", "cantidad": 1, "importe": 18.0}])j");
    return Sale::buildReceiptPdf(
        u"Ana López"_s, QDateTime(QDate(2026, 3, 9), QTime(14, 5)),
        u"a1b2c3d4-0000-4000-8000-000000000001"_s, Json::parse(settings), lines,
        u"Abarrotes Lupita"_s, 10.2, 164.8,
        Json::parse(
            R"([{"metodo": "efectivo", "monto": 175.0, "referencia": "USD 10.00 × 17.50"}])"),
        false, 5.0);
}

// Writes the 58 and 80 mm receipts as PDF files when VENDALIA_SHOTS_DIR is set, for people to look
// at.
TEST(Screenshots, WhenAskedSavesTheReceipts)
{
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    const QString dir = TestSupport::shotsFolder();
    for (const auto &[name, settings] :
         {std::pair{"receipt-58.pdf",
                    R"({"ancho": 58, "encabezado": "Av. Juárez 12\nTel. 55 1234 5678"})"},
          std::pair{"receipt-80.pdf", R"({"ancho": 80, "encabezado": "Av. Juárez 12"})"},
          std::pair{"receipt-80-grande.pdf", R"({"ancho": 80, "letra": "grande"})"}}) {
        QFile file(dir + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sampleReceipt(settings).pdf);
    }
}

} // namespace
