#include "core/store/localstorereader.h"

#include <charconv>
#include <cstring>

namespace Core::detail {

namespace {

// Bytes that end a plain run inside a JSON string: the quote, the backslash and control characters.
struct StopTable
{
    bool stop[256] = {};
    constexpr StopTable()
    {
        for (int c = 0; c < 0x20; ++c)
            stop[c] = true;
        stop[int('"')] = true;
        stop[int('\\')] = true;
    }
};
// Filled at compile time. The reader stops at exactly the bytes the writer escapes; UTF-8 bytes
// from 0x80 up are not in the table, so they pass through unchanged both ways.
constexpr StopTable kStop;

// Picks the length from the size of cp: U+00E9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
// 0xA9. The caller must have joined surrogate pairs already, since a lone half would be encoded
// here without complaint.
void appendUtf8(QByteArray &out, char32_t cp)
{
    char buf[4];
    int n = 0;
    if (cp < 0x80) {
        buf[n++] = char(cp);
    } else if (cp < 0x800) {
        buf[n++] = char(0xC0 | (cp >> 6));
        buf[n++] = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        buf[n++] = char(0xE0 | (cp >> 12));
        buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
        buf[n++] = char(0x80 | (cp & 0x3F));
    } else {
        buf[n++] = char(0xF0 | (cp >> 18));
        buf[n++] = char(0x80 | ((cp >> 12) & 0x3F));
        buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
        buf[n++] = char(0x80 | (cp & 0x3F));
    }
    out.append(buf, n);
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
    }
    Reader(const char *from, const char *end) : m_p(from), m_end(end) {}
    const char *position() const { return m_p; }

    void skipBlanks()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool atEnd() const { return m_p == m_end; }
    // The '\0' stands for the end of the input, so callers can compare the result without testing
    // for the end first.
    char peek()
    {
        skipBlanks();
        return m_p == m_end ? '\0' : *m_p;
    }
    // On a mismatch only blanks have been consumed, so the caller can go on to try another
    // character, as the loops over ',' and the closing bracket do.
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }

    // Writes *out only on success. The text is cut at the first stop byte: a quote there finishes
    // at once, while a backslash or control character leads to the slower loop below, which
    // refuses raw control characters.
    bool readString(QString *out)
    {
        if (!take('"'))
            return false;
        const char *start = m_p;
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise become
        // a negative index.
        while (m_p != m_end && !kStop.stop[static_cast<unsigned char>(*m_p)])
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '"') { // no escapes: one bulk conversion
            *out = QString::fromUtf8(start, m_p - start);
            ++m_p;
            return true;
        }
        // Plain runs and decoded escapes are gathered as UTF-8 and converted once at the closing
        // quote.
        QByteArray utf8(start, m_p - start);
        while (m_p != m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                *out = QString::fromUtf8(utf8);
                return true;
            }
            if (c < 0x20)
                return false;
            if (c != '\\') {
                // The byte here is neither quote, backslash nor control character, so the run
                // holds at least one byte and the outer loop always advances.
                const char *run = m_p;
                while (m_p != m_end && !kStop.stop[static_cast<unsigned char>(*m_p)])
                    ++m_p;
                utf8.append(run, m_p - run);
                continue;
            }
            if (++m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"':
                utf8.append('"');
                break;
            case '\\':
                utf8.append('\\');
                break;
            case '/':
                utf8.append('/');
                break;
            case 'b':
                utf8.append('\b');
                break;
            case 'f':
                utf8.append('\f');
                break;
            case 'n':
                utf8.append('\n');
                break;
            case 'r':
                utf8.append('\r');
                break;
            case 't':
                utf8.append('\t');
                break;
            case 'u': {
                char32_t cp = 0;
                if (!readHex4(&cp))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    char32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!readHex4(&low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                appendUtf8(utf8, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Accepts an optional minus and plain digits. from_chars reports a number outside the qint64
    // range, which then fails instead of wrapping.
    bool readInteger(qint64 *out)
    {
        skipBlanks();
        const char *start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        const char *digits = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        // Refuses a missing digit ("-") and leading zeros ("007"), as JSON does; "0" and "-0"
        // pass.
        if (m_p == digits || (m_p - digits > 1 && *digits == '0'))
            return false;
        // Without this test "1.5" would be taken as 1, with the cursor left on the dot.
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return false;
        const auto [ptr, ec] = std::from_chars(start, m_p, *out);
        return ec == std::errc() && ptr == m_p;
    }

    // The first character selects the kind; whatever is neither a string nor a list must be an
    // integer, so true, null and nested objects fail in readInteger.
    bool readValue(StoreValue *value)
    {
        const char c = peek();
        if (c == '"') {
            QString text;
            if (!readString(&text))
                return false;
            *value = std::move(text);
            return true;
        }
        if (c == '[') {
            ++m_p;
            QStringList list;
            if (!take(']')) {
                // After each comma another string is required, so a trailing comma as in ["a",] is
                // refused. The empty list never enters the loop.
                do {
                    QString item;
                    if (!readString(&item))
                        return false;
                    list.append(std::move(item));
                } while (take(','));
                if (!take(']'))
                    return false;
            }
            *value = std::move(list);
            return true;
        }
        qint64 n = 0;
        if (!readInteger(&n))
            return false;
        *value = n;
        return true;
    }

    // "t" and "v" may come in either order, but each exactly once: a repeated or unknown name
    // falls into the last branch and fails.
    bool readEntry(StoreValue *value)
    {
        if (!take('{'))
            return false;
        QString kind;
        bool haveKind = false;
        bool haveValue = false;
        do {
            QString name;
            if (!readString(&name) || !take(':'))
                return false;
            if (name == u"t" && !haveKind) {
                if (!readString(&kind))
                    return false;
                haveKind = true;
            } else if (name == u"v" && !haveValue) {
                if (!readValue(value))
                    return false;
                haveValue = true;
            } else {
                return false;
            }
        } while (take(','));
        if (!take('}') || !haveKind || !haveValue)
            return false;
        // The kind is compared only after the loop because "v" may have been read before "t". A
        // list marked "int" is refused here.
        return (kind == u"text" && std::holds_alternative<QString>(*value)) ||
               (kind == u"list" && std::holds_alternative<QStringList>(*value)) ||
               (kind == u"int" && std::holds_alternative<qint64>(*value));
    }

    bool readValues(StoreValues *values)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            QString key;
            StoreValue value;
            if (!readString(&key) || !take(':') || !readEntry(&value))
                return false;
            // A repeated key is refused rather than letting one entry win. Entries inserted before
            // a failure stay in *values, so the caller must discard the hash.
            if (values->contains(key))
                return false;
            values->insert(std::move(key), std::move(value));
        } while (take(','));
        return take('}');
    }

    // The items of a list entry ({"t":"list","v":[…) up to the first one that is not whole.
    QStringList readListPrefix()
    {
        QStringList items;
        QString name;
        QString kind;
        if (!take('{') || !readString(&name) || name != u"t" || !take(':') || !readString(&kind) ||
            kind != u"list" || !take(',') || !readString(&name) || name != u"v" || !take(':') ||
            !take('['))
            return items;
        QString item;
        while (readString(&item)) {
            items.append(std::move(item));
            if (!take(','))
                break;
        }
        return items;
    }

private:
    // The length is tested once for all four digits. Each shift clears the low four bits, so the
    // digit can be or-ed in: "00e9" gives 0xE9.
    bool readHex4(char32_t *out)
    {
        if (m_end - m_p < 4)
            return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        *out = v;
        return true;
    }

    const char *m_p;
    // One past the last byte; it is compared with, not read.
    const char *m_end;
};

} // namespace

std::optional<StoreValues> readStoreDocumentFast(const QByteArray &bytes)
{
    Reader reader(bytes);
    StoreValues values;
    bool haveVersion = false;
    bool haveValues = false;
    if (!reader.take('{'))
        return std::nullopt;
    do {
        QString name;
        if (!reader.readString(&name) || !reader.take(':'))
            return std::nullopt;
        // The two members may come in either order, once each. A version other than 1 gives
        // nothing, even if the rest would parse.
        if (name == u"version" && !haveVersion) {
            qint64 version = 0;
            if (!reader.readInteger(&version) || version != 1)
                return std::nullopt;
            haveVersion = true;
        } else if (name == u"values" && !haveValues) {
            if (!reader.readValues(&values))
                return std::nullopt;
            haveValues = true;
        } else {
            return std::nullopt;
        }
    } while (reader.take(','));
    if (!reader.take('}') || !haveVersion || !haveValues)
        return std::nullopt;
    // atEnd does not skip blanks itself, so a final newline has to be consumed first; anything
    // else after the closing brace rejects the document.
    reader.skipBlanks();
    if (!reader.atEnd())
        return std::nullopt;
    return values;
}

SalvagedStore salvageStoreDocument(const QByteArray &bytes)
{
    // Every entry the store writes begins with its key followed by this; inside a text every quote
    // is escaped, so these bytes never stand inside a value.
    static const QByteArray kEntryMark = QByteArrayLiteral("\":{\"t\":\"");
    SalvagedStore salvaged;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    qsizetype at = bytes.indexOf(kEntryMark);
    while (at >= 0) {
        // Back from the mark to the quote that opens the key: the nearest one not escaped.
        const char *keyStart = nullptr;
        for (const char *p = begin + at - 1; p >= begin; --p) {
            if (*p != '"')
                continue;
            const char *q = p;
            while (q > begin && q[-1] == '\\')
                --q;
            if ((p - q) % 2 == 0) {
                keyStart = p;
                break;
            }
        }
        qsizetype next = at + 1;
        if (keyStart) {
            Reader reader(keyStart, end);
            QString key;
            StoreValue value;
            if (reader.readString(&key) && reader.take(':')) {
                const char *entryStart = reader.position();
                if (reader.readEntry(&value)) {
                    if (!salvaged.values.contains(key))
                        salvaged.values.insert(key, std::move(value));
                    next = reader.position() - begin;
                } else {
                    Reader items(entryStart, end);
                    QStringList prefix = items.readListPrefix();
                    if (!prefix.isEmpty() && !salvaged.values.contains(key))
                        salvaged.cutLists.insert(key, std::move(prefix));
                }
            }
        }
        at = bytes.indexOf(kEntryMark, next);
    }
    return salvaged;
}

void appendJsonString(QByteArray &out, const QString &s)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = s.toUtf8();
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    // First count the room the escapes need, then fill the bytes in place: kept copies are full of
    // quotes, and appending piece by piece would cost a call per quote.
    qsizetype extra = 0;
    for (const char *p = begin; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (kStop.stop[c])
            extra += (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') ? 1 : 5;
    }
    const qsizetype at = out.size();
    // The 2 is for the enclosing quotes. For a"b plus a newline: 4 bytes + 2 extra + 2 quotes = 8.
    // The write pointer is taken after the resize, which may move the buffer.
    out.resize(at + utf8.size() + extra + 2);
    char *w = out.data() + at;
    *w++ = '"';
    if (extra == 0) {
        std::memcpy(w, begin, size_t(utf8.size()));
        w += utf8.size();
    } else {
        for (const char *p = begin; p != end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (!kStop.stop[c]) {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            switch (c) {
            case '"':
                *w++ = '"';
                break;
            case '\\':
                *w++ = '\\';
                break;
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 0xF];
            }
        }
    }
    *w++ = '"';
    // Checks that the counting pass and the writing pass agreed on the length.
    Q_ASSERT(w == out.data() + out.size());
}

} // namespace Core::detail
