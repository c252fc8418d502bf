#pragma once

#include "core/json/row.h"
#include "sale/wire.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace Sale {

// One wholesale step: from `from` units on, each unit costs `price`.
struct PromotionTier
{
    double from = 0;
    double price = 0;
    bool operator==(const PromotionTier &) const = default;
};

// A read-only view over one `promociones` row as the backend returned it. The row is read once,
// when the record is made, so the engine re-running on every cart change never parses a date or
// time again. Copies are cheap and share the row.
class PromotionRecord
{
public:
    explicit PromotionRecord(Core::Json row);

    const Core::Json &row() const;
    QString id() const;
    QString name() const;
    // Nothing when `tipo` is missing or not a kind this program knows.
    std::optional<PromotionKind> kind() const;
    // `valor`; 0 when absent.
    double value() const;
    // `n` and `m` with the fraction dropped; 0 when absent.
    int promotionBuyCount() const;
    int promotionPayCount() const;
    // `escalones`, largest `desde` first (equal steps keep their stored order).
    const std::vector<PromotionTier> &promotionTiers() const;
    // `aplica`; "todo" and any scope this program does not know cover every line.
    PromotionScope scope() const;
    // `objetivos` as texts, in stored order.
    const QStringList &promotionTargets() const;
    bool targets(const QString &key) const;
    // Nothing when the date is missing or unreadable.
    std::optional<QDate> promotionStartDate() const;
    std::optional<QDate> promotionEndDate() const;
    // `dias` (1 Monday … 7 Sunday) with fractions dropped, in stored order; empty means every day.
    const QList<int> &promotionWeekdays() const;
    // `hora_inicio` and `hora_fin` as stored; nothing when absent.
    std::optional<QString> startTime() const;
    std::optional<QString> endTime() const;
    // Off only when `activa` is false.
    bool active() const;

    // Whether the row can be judged at all: a known kind, both dates readable and every stored time
    // starting with "HH:MM". A row that cannot be judged never applies.
    bool evaluable() const;
    // The daily window in minutes since midnight; nothing when either end is absent (no window).
    std::optional<std::pair<int, int>> window() const;
    // Bit d (1 … 7) set for each weekday listed; 0 when `dias` lists none.
    quint8 weekdayMask() const;

    // Two records are the same promotion when they view the same row.
    bool sameAs(const PromotionRecord &other) const { return m_data == other.m_data; }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

// The rows of a `promociones` read, in the order returned; anything that is not an object is
// skipped.
std::vector<PromotionRecord> promotionRecordsFromRows(const Core::Json &rows);

} // namespace Sale
