#pragma once

#include <QtGlobal>

// The statuses the program itself gives a meaning; the others are the workflow's.
namespace quil::status {

// A template: a model that new defects start from, listed only for its author (or everyone,
// when it has none).
constexpr qint32 Template = 0;
// A draft: not yet valid, listed only for its author.
constexpr qint32 Draft = 999;
// Entering it stamps the defect's closed date.
constexpr qint32 Closed = 10;

} // namespace quil::status
