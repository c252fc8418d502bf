/*
 * Writes sheets of typed cells as an .xlsx file held in memory: a zip archive of small XML parts.
 * write() builds every part as UTF-8 text, adds the parts to a libzip archive whose target is a
 * memory buffer, closes it, and reads the buffer back. The parts refer to each other by number, so
 * the sheet count and order must agree in the content types, the workbook, its relationships and
 * the part names. Failures give an empty byte array and no exception.
 */
#include "business/reports/xlsxworkbookwriter.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace Business::Reports {

namespace {

constexpr auto kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr auto kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr auto kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr auto kOfficeRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QString contentTypes(int sheetCount)
{
    QString xml = QLatin1String(kDeclaration);
    xml +=
        u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"_s;
    // Every worksheet needs its own entry, because the default for .xml only declares generic XML.
    // The numbers start at 1 and must match the part names used in write().
    for (int n = 1; n <= sheetCount; ++n)
        xml +=
            u"<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"_s
                .arg(n);
    xml += u"</Types>"_s;
    return xml;
}

QString packageRels()
{
    return QLatin1String(kDeclaration) + u"<Relationships xmlns=\""_s +
           QLatin1String(kPackageRels) + u"\"><Relationship Id=\"rId1\" Type=\""_s +
           QLatin1String(kOfficeRels) +
           u"/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"_s;
}

QString workbook(const QList<XlsxSheet> &sheets)
{
    QString xml = QLatin1String(kDeclaration) + u"<workbook xmlns=\""_s + QLatin1String(kMain) +
                  u"\" xmlns:r=\""_s + QLatin1String(kOfficeRels) + u"\"><sheets>"_s;
    // The name is shortened before it is escaped: "&" grows to five characters, so cutting
    // afterwards could split an entity. Both values go into one arg() call, which keeps a "%2"
    // inside a sheet name as plain text.
    for (int n = 1; n <= sheets.size(); ++n)
        xml += u"<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>"_s.arg(
            escapeXmlText(XlsxWorkbookWriter::sheetName(sheets[n - 1].name)), QString::number(n));
    xml += u"</sheets></workbook>"_s;
    return xml;
}

QString workbookRels(int sheetCount)
{
    QString xml = QLatin1String(kDeclaration) + u"<Relationships xmlns=\""_s +
                  QLatin1String(kPackageRels) + u"\">"_s;
    for (int n = 1; n <= sheetCount; ++n)
        xml +=
            u"<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%1.xml\"/>"_s
                .arg(QString::number(n), QLatin1String(kOfficeRels));
    // The styles take the id after the last sheet, rId4 for three sheets, so the sheet ids can
    // equal the sheet numbers that workbook() writes.
    xml +=
        u"<Relationship Id=\"rId%1\" Type=\"%2/styles\" Target=\"styles.xml\"/></Relationships>"_s
            .arg(QString::number(sheetCount + 1), QLatin1String(kOfficeRels));
    return xml;
}

// The position in cellXfs is what a cell's s attribute refers to: 0 is plain, 1 is bold. Inserting
// a format before the second one would change the look of the title rows. The two fills are the
// ones spreadsheet programs expect at the start of the list.
QString styles()
{
    return QLatin1String(kDeclaration) + u"<styleSheet xmlns=\""_s + QLatin1String(kMain) +
           u"\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border/></borders>"
           "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>"
           "</styleSheet>"_s;
}

bool keptInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) // a lone surrogate
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Calls f(code point, its UTF-16 text) for each code point; a lone surrogate comes as itself.
template <typename F>
void forEachCodePoint(QStringView text, F &&f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Checking the size before reading the next unit keeps a high surrogate at the end of the
        // text from reading past it; such a unit goes to the other branch alone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text[i + 1]), text.mid(i, 2));
            ++i;
        } else {
            f(char32_t(c.unicode()), text.mid(i, 1));
        }
    }
}

// The archive's one timestamp: 1 January 2024 at 00:00 on the writing machine's clock, which the
// archive stores as that same local date and time whatever the machine's time zone.
time_t fixedTimestamp()
{
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    // A negative value lets mktime work out whether daylight saving applies on that date; a fixed
    // 0 or 1 could shift the hour in some time zones.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Gives up one reference to a libzip source, not necessarily the source itself, which lives until
// its last reference is released.
struct SourceCloser
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

} // namespace

QString xlsxColumnName(int index)
{
    QString name;
    // Letters work like base 26 without a zero, hence the minus one at each step. Index 27 starts
    // with k = 28: 27 % 26 = 1 gives "B", then k = 27 / 26 = 1 gives "A", so the name is "AB". The
    // 64-bit k keeps the plus one from overflowing at the largest int; a negative index gives an
    // empty name.
    for (qint64 k = qint64(index) + 1; k >= 1; k = (k - 1) / 26)
        name.prepend(QChar(u'A' + int((k - 1) % 26)));
    return name;
}

QString escapeXmlText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t c, QStringView units) {
        switch (c) {
        case U'&':
            out += u"&amp;"_s;
            return;
        case U'<':
            out += u"&lt;"_s;
            return;
        case U'>':
            out += u"&gt;"_s;
            return;
        case U'"':
            out += u"&quot;"_s;
            return;
        default:
            // Writes the original UTF-16 units, so a character outside the basic plane keeps both
            // of its surrogates.
            if (keptInXml(c))
                out += units;
        }
    });
    return out;
}

QString XlsxWorkbookWriter::sheetName(const QString &name)
{
    QString out;
    int kept = 0;
    forEachCodePoint(name, [&](char32_t c, QStringView units) {
        // This return only skips the current code point; the walk goes on to the end of the text
        // without adding more. Each replaced character counts towards the 31 as well.
        if (kept == 31)
            return;
        ++kept;
        if (c == U':' || c == U'\\' || c == U'/' || c == U'?' || c == U'*' || c == U'[' ||
            c == U']')
            out += u' ';
        else
            out += units;
    });
    return out;
}

QString XlsxWorkbookWriter::numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Negative zero also compares equal and loses its sign here. Without this case zero would fall
    // under the 1e-6 limit below and be written in exponent form.
    if (value == 0)
        return u"0.0"_s;
    // The shortest digits that read back as the value, then placed: 1.2345678901234568e+20 is
    // written 123456789012345680000.0, 1e-07 is written 1e-7.
    char buffer[64];
    // Scientific format always contains an 'e', so the split below can rely on finding it. For
    // 1234.5 the text is "1.2345e+03", which leaves the digits "12345" and the exponent 3.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const auto e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    const double magnitude = std::fabs(value);
    std::string out = negative ? "-" : "";
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += std::string("e") + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        // The integer part needs exponent + 1 digits. 1200 has the digits "12" and exponent 3, so
        // two zeros and ".0" are added; 1234.5 has five digits, so the point goes after the
        // fourth.
        if (digits.size() <= size_t(exponent) + 1)
            out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0') + ".0";
        else
            out +=
                digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    } else {
        // 0.05 has the digit "5" and exponent -2, so one zero stands between the point and the
        // digit.
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return QString::fromStdString(out);
}

QString XlsxWorkbookWriter::buildWorksheetXml(const QList<XlsxRow> &rows)
{
    QString xml = QLatin1String(kDeclaration) + u"<worksheet xmlns=\""_s + QLatin1String(kMain) +
                  u"\"><sheetData>"_s;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString number = QString::number(r + 1);
        // Style 1 is the bold entry of styles(); the first row gets it whatever it contains.
        const QString style = r == 0 ? u" s=\"1\""_s : QString();
        xml += u"<row r=\""_s + number + u"\">"_s;
        const XlsxRow &row = rows[r];
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The reference comes from the position in the row, so an empty or non-finite cell can
            // be left out and the cells after it still land in their own columns.
            const QString ref = xlsxColumnName(int(i)) + number;
            const XlsxCell &cell = row[i];
            if (const auto *whole = std::get_if<qint64>(&cell)) {
                xml += u"<c r=\""_s + ref + u'"' + style + u"><v>"_s + QString::number(*whole) +
                       u"</v></c>"_s;
            } else if (const auto *floating = std::get_if<double>(&cell)) {
                const QString text = numberText(*floating);
                if (!text.isEmpty())
                    xml += u"<c r=\""_s + ref + u'"' + style + u"><v>"_s + text + u"</v></c>"_s;
            } else if (const auto *string = std::get_if<QString>(&cell)) {
                // The text sits inside the cell, so no shared string part is needed; xml:space
                // keeps leading and trailing blanks, which a reader might otherwise trim.
                xml += u"<c r=\""_s + ref + u"\" t=\"inlineStr\""_s + style +
                       u"><is><t xml:space=\"preserve\">"_s + escapeXmlText(*string) +
                       u"</t></is></c>"_s;
            }
        }
        xml += u"</row>"_s;
    }
    xml += u"</sheetData></worksheet>"_s;
    return xml;
}

QByteArray XlsxWorkbookWriter::write(const QList<XlsxSheet> &sheets)
{
    // Holds the bytes of every part. The zip sources below point into these arrays without
    // copying, so the vector must not change or go away before the archive is closed.
    std::vector<std::pair<std::string, QByteArray>> parts;
    parts.emplace_back("[Content_Types].xml", contentTypes(int(sheets.size())).toUtf8());
    parts.emplace_back("_rels/.rels", packageRels().toUtf8());
    parts.emplace_back("xl/workbook.xml", workbook(sheets).toUtf8());
    parts.emplace_back("xl/_rels/workbook.xml.rels", workbookRels(int(sheets.size())).toUtf8());
    parts.emplace_back("xl/styles.xml", styles().toUtf8());
    for (qsizetype n = 0; n < sheets.size(); ++n)
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(n + 1) + ".xml",
                           buildWorksheetXml(sheets[n].rows).toUtf8());

    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceCloser> output(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!output)
        return {};
    // An opened archive owns one reference to its source and gives it up on close or discard. This
    // second reference keeps the buffer alive, so that the finished file can be read from it
    // afterwards.
    zip_source_keep(output.get());
    zip_t *archive = zip_open_from_source(output.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_fini(&error);
        return {};
    }
    const time_t stamp = fixedTimestamp();
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        // The parts stay alive until zip_close() below has read them.
        zip_source_t *source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        // The archive takes over a source only when the add succeeds, so a refused one is released
        // here; a null source is accepted by zip_source_free.
        if (index < 0) {
            zip_source_free(source);
            ok = false;
            break;
        }
        ok = zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0 &&
             zip_file_set_mtime(archive, zip_uint64_t(index), stamp, 0) == 0;
        if (!ok)
            break;
    }
    // If an earlier step failed, zip_close is not called at all. A failed zip_close leaves the
    // archive open, so both cases need zip_discard, which frees it without writing.
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_error_fini(&error);
        return {};
    }
    zip_error_fini(&error);

    QByteArray bytes;
    if (zip_source_open(output.get()) != 0)
        return {};
    // The size is found by seeking to the end, and the position must return to the start before
    // reading.
    zip_source_seek(output.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(output.get());
    zip_source_seek(output.get(), 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(qsizetype(size));
        // A short or failed read clears the result, so the caller gets the complete file or an
        // empty array, never a part of it.
        if (zip_source_read(output.get(), bytes.data(), zip_uint64_t(size)) != size)
            bytes.clear();
    }
    zip_source_close(output.get());
    return bytes;
}

} // namespace Business::Reports
