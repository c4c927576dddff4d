#pragma once

// The rows of a step that the date window leaves out and that no run would
// archive, which the run log counts as rows with no valid date.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/dao.h"
#include "platform/DateTime.h"

namespace archiver {

// The first day of every run's date window.
inline constexpr platform::DateTime kPrimeraFecha{2000, 1, 1, 0, 0, 0};

// The date of a row, or nothing when its value is no date.
std::optional<platform::DateTime> FechaLegible(const dao::Value& valor);

// The texts after `desde` (or from it, when `incluido`) and before `hasta`,
// in the binary order of the date column's index.
struct Tramo {
    std::string desde;
    bool incluido;
    std::string hasta;
};

// Where, after the cut-off's stored form `corte` ("yyyy-mm-dd 00:00:00") and
// within its year, a text may lie that is no date in the stored form and
// that is no date or names a day up to the cut-off: the ranges that no
// stored date reaches, at each character of `corte` the characters after
// it that no stored date holds there ("2024-3-1", "2024-03-10T00:00:00",
// "2024-03-10 0:00:00"), the month and the day written with one digit where
// a stored date has the first digit of two ("2024-1-15", "2024-03-2"), and
// `corte` followed by more ("2024-03-10 00:00:00 "). The texts around the
// stored dates of a later day of the year ("2024-03-11 8:00:00",
// "2024-03-11x") lie outside them: the first window that reaches that day
// selects them.
std::vector<Tramo> HuecosTrasElCorte(const std::string& corte);

// The rows of `tabla` that the window from kPrimeraFecha to `corte` leaves
// out although their date is no date in the stored form, or Null: a Null, a
// text that is no date, a text of another form that names a day inside the
// window. What it reads:
// - the Null ones, counted through the date column's index;
// - before the window, every row (no run archives a row dated before 2000,
//   and a host holds few);
// - after the cut-off, in its year, the rows in the ranges of
//   HuecosTrasElCorte, which hold no date in the stored form: never the
//   rows the host keeps there in that form, however many;
// - after the cut-off's year, one value of each year met (a date, or a text
//   that begins with the year and "-", which the run whose window reaches
//   that year selects), and each value that begins with no year, whose rows
//   are counted when it is no date or names a day inside the window
//   ("garbage", "31/12/2023").
// Each value is found by one look-up in the index, so that what the count
// reads does not grow with the rows kept after the cut-off, also when many
// of them share one date.
std::int32_t ContarSinFecha(dao::Database& host, std::string_view tabla, std::string_view columna,
                            const platform::DateTime& corte);

}  // namespace archiver
