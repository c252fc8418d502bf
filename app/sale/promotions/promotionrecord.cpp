/*
 * Decodes a stored promotion row once, in the constructor, into a `Data` block that the accessors
 * then read without parsing again. Most malformed fields fall back to a default or are skipped, so
 * building a record does not reject the row. A missing kind, a missing date or an unreadable time
 * instead clears `evaluable`, which callers need to check before judging the promotion by its
 * fields.
 */
#include "sale/promotions/promotionrecord.h"

#include "core/format/dates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sale {

namespace {

// A stored number as an integer with the fraction dropped, kept inside int's range.
int truncatedInt(double value)
{
    // NaN passes through `std::clamp` unchanged, and converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamping comes before the conversion because a double outside int's range cannot be
    // converted: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    return int(std::trunc(std::clamp(value, lo, hi)));
}

// Treats a stored null like an absent key. The pointer leads into `row`, so it is valid only while
// that row lives unchanged.
const Core::Json *member(const Core::Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QDate> readDate(const Core::Json &row, const char *key)
{
    const Core::Json *v = member(row, key);
    if (!v || !v->is_string())
        return std::nullopt;
    // A date column reads "yyyy-MM-dd"; a time stamp starts with it.
    const QDate date =
        Core::parseCalendarDate(QString::fromStdString(v->get_ref<const std::string &>()));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Minutes since midnight of a stored "HH:MM[...]"; nothing when the first five characters are not
// two digits, a colon and two digits. Comparing these minutes orders times as comparing the
// "HH:MM" texts does.
std::optional<int> readMinutes(const QString &text)
{
    if (text.size() < 5)
        return std::nullopt;
    // `isDigit` also accepts digits of other scripts; the bound of 128 keeps to ASCII, which the
    // subtraction of '0' below relies on.
    const auto digit = [&](int i) { return text[i].isDigit() && text[i].unicode() < 128; };
    if (!digit(0) || !digit(1) || text[2] != u':' || !digit(3) || !digit(4))
        return std::nullopt;
    const auto value = [&](int i) { return text[i].unicode() - u'0'; };
    // "08:30:00" gives (0 * 10 + 8) * 60 + 3 * 10 + 0 = 510; whatever follows the fifth character
    // is ignored.
    return (value(0) * 10 + value(1)) * 60 + value(3) * 10 + value(4);
}

QString asText(const Core::Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string &>());
    // A number is written as its JSON text, so a target stored as 15 is found under the key "15".
    return QString::fromStdString(v.dump());
}

} // namespace

// The decoded form of one row, filled by the constructor and only read afterwards.
struct PromotionRecord::Data
{
    Core::Json row;
    // Empty when the type is absent or not a known wire name.
    std::optional<PromotionKind> kind;
    double value = 0;
    int buyCount = 0;
    int payCount = 0;
    // Highest `from` first, whatever the stored order.
    std::vector<PromotionTier> tiers;
    PromotionScope scope = PromotionScope::All;
    QStringList targets;
    // The same keys as `targets`, kept for quick lookup; the list preserves order and duplicates.
    QSet<QString> targetSet;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    // Holds every numeric day as stored, even one outside 1 to 7; the mask below takes only those
    // in range.
    QList<int> weekdays;
    quint8 weekdayMask = 0;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    // Start and end in minutes since midnight, set only when both times could be read.
    std::optional<std::pair<int, int>> window;
    bool active = true;
    bool evaluable = false;
};

PromotionRecord::PromotionRecord(Core::Json row)
{
    auto d = std::make_shared<Data>();
    // `row` may be moved from here, so the code below reads through `r`. A value that is no object
    // becomes an empty one, which ends up not evaluable.
    d->row = row.is_object() ? std::move(row) : Core::Json::object();
    const Core::Json &r = d->row;

    if (const auto tipo = Core::maybeText(r, Wire::tipo))
        d->kind = fromWire<PromotionKind>(*tipo);
    d->value = Core::number(r, Wire::valor);
    d->buyCount = truncatedInt(Core::number(r, Wire::n));
    d->payCount = truncatedInt(Core::number(r, Wire::m));

    if (const Core::Json *steps = member(r, Wire::escalones); steps && steps->is_array()) {
        for (const Core::Json &step : *steps)
            if (step.is_object())
                d->tiers.push_back(
                    {Core::number(step, Wire::desde), Core::number(step, Wire::precio)});
        // Steps from 3, 10 and 5 become 10, 5, 3, so the first tier whose `from` does not exceed a
        // quantity is the highest one reached. The stable sort keeps equal steps in stored order.
        std::stable_sort(
            d->tiers.begin(), d->tiers.end(),
            [](const PromotionTier &a, const PromotionTier &b) { return a.from > b.from; });
    }

    // An absent or unknown scope means `All`, whereas an unknown kind stays empty and makes the
    // record not evaluable.
    if (const auto aplica = Core::maybeText(r, Wire::aplica))
        d->scope = fromWire<PromotionScope>(*aplica).value_or(PromotionScope::All);

    if (const Core::Json *targets = member(r, Wire::objetivos); targets && targets->is_array()) {
        for (const Core::Json &t : *targets) {
            if (t.is_null())
                continue;
            d->targets.append(asText(t));
        }
        d->targetSet = QSet<QString>(d->targets.cbegin(), d->targets.cend());
    }

    d->startDate = readDate(r, Wire::fecha_inicio);
    d->endDate = readDate(r, Wire::fecha_fin);

    if (const Core::Json *days = member(r, Wire::dias); days && days->is_array()) {
        for (const Core::Json &day : *days) {
            if (!day.is_number())
                continue;
            const int weekday = truncatedInt(day.get<double>());
            d->weekdays.append(weekday);
            // Day n sets bit n and bit 0 stays unused: days 1, 3 and 5 give 2 + 8 + 32 = 42. The
            // range check keeps the shift within the mask's eight bits.
            if (weekday >= 1 && weekday <= 7)
                d->weekdayMask |= quint8(1u << weekday);
        }
    }

    // A time that is stored but is no text, or does not start with "HH:MM", cannot be judged.
    bool timesReadable = true;
    std::optional<int> from, to;
    const auto readTime = [&](const char *key, std::optional<QString> &text,
                              std::optional<int> &minutes) {
        const Core::Json *v = member(r, key);
        // An absent time is no error: the promotion simply has no such bound and stays evaluable.
        if (!v)
            return;
        if (!v->is_string()) {
            timesReadable = false;
            return;
        }
        // The text is kept even when it cannot be read as a time, so `startTime()` and `endTime()`
        // still return what was stored.
        text = asText(*v);
        minutes = readMinutes(*text);
        if (!minutes)
            timesReadable = false;
    };
    readTime(Wire::hora_inicio, d->startTime, from);
    readTime(Wire::hora_fin, d->endTime, to);
    if (from && to)
        d->window = std::pair{*from, *to};

    // Only a real boolean counts; any other value leaves the default of active.
    if (const Core::Json *on = member(r, Wire::activa); on && on->is_boolean())
        d->active = on->get<bool>();

    d->evaluable = d->kind.has_value() && d->startDate && d->endDate && timesReadable;
    m_data = std::move(d);
}

const Core::Json &PromotionRecord::row() const
{
    // The reference points into the shared data and must not outlive it.
    return m_data->row;
}
QString PromotionRecord::id() const
{
    return Core::text(m_data->row, Wire::id);
}
QString PromotionRecord::name() const
{
    return Core::text(m_data->row, Wire::nombre);
}
std::optional<PromotionKind> PromotionRecord::kind() const
{
    return m_data->kind;
}
double PromotionRecord::value() const
{
    return m_data->value;
}
int PromotionRecord::promotionBuyCount() const
{
    return m_data->buyCount;
}
int PromotionRecord::promotionPayCount() const
{
    return m_data->payCount;
}
const std::vector<PromotionTier> &PromotionRecord::promotionTiers() const
{
    return m_data->tiers;
}
PromotionScope PromotionRecord::scope() const
{
    return m_data->scope;
}
const QStringList &PromotionRecord::promotionTargets() const
{
    return m_data->targets;
}
bool PromotionRecord::targets(const QString &key) const
{
    // An exact, case-sensitive match on the key alone; the scope is not consulted here.
    return m_data->targetSet.contains(key);
}
std::optional<QDate> PromotionRecord::promotionStartDate() const
{
    return m_data->startDate;
}
std::optional<QDate> PromotionRecord::promotionEndDate() const
{
    return m_data->endDate;
}
const QList<int> &PromotionRecord::promotionWeekdays() const
{
    return m_data->weekdays;
}
std::optional<QString> PromotionRecord::startTime() const
{
    return m_data->startTime;
}
std::optional<QString> PromotionRecord::endTime() const
{
    return m_data->endTime;
}
bool PromotionRecord::active() const
{
    return m_data->active;
}
bool PromotionRecord::evaluable() const
{
    return m_data->evaluable;
}
std::optional<std::pair<int, int>> PromotionRecord::window() const
{
    return m_data->window;
}
quint8 PromotionRecord::weekdayMask() const
{
    return m_data->weekdayMask;
}

std::vector<PromotionRecord> promotionRecordsFromRows(const Core::Json &rows)
{
    std::vector<PromotionRecord> records;
    if (!rows.is_array())
        return records;
    records.reserve(rows.size());
    // Rows that are no objects are skipped, so a record's position can differ from its row's. Rows
    // that are not evaluable still get a record.
    for (const Core::Json &row : rows)
        if (row.is_object())
            records.emplace_back(row);
    return records;
}

} // namespace Sale
