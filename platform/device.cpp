/*
 * Stands in for a real device by writing requests to the trace and answering from stored settings,
 * and does the calendar arithmetic behind the local clock. Times are seconds since 1970 in local
 * time: local_day() cuts them into day numbers, date_of_day() turns a day number into text, and
 * parse_local_time() goes the other way, using date_of_day() to check its own result.
 */
#include "platform/device.h"

#include <algorithm>
#include <cstdio>

#include "platform/trace.h"

namespace nb {

void HeadlessDevice::set_never_sleep(bool never) {
  m_trace.emit("device", never ? "sleep never" : "sleep system");
}

void HeadlessDevice::vibrate() {
  m_trace.emit("device", "vibrate");
}

bool HeadlessDevice::open_url(std::string_view url) {
  m_trace.emit("device", "open " + std::string(url));
  return true;
}

void HeadlessDevice::quit() {
  m_quit = true;
  m_trace.emit("device", "quit");
}

void HeadlessDevice::share_text(std::string_view subject, std::string_view text) {
  m_trace.emit("device", "share " + std::string(subject) + " | " + std::string(text));
}

bool HeadlessDevice::launch_app(std::string_view package_id) {
  const bool installed =
      std::find(m_installed.begin(), m_installed.end(), package_id) != m_installed.end();
  m_trace.emit("device", "launch " + std::string(package_id) + (installed ? "" : " not-installed"));
  return installed;
}

}  // namespace nb

namespace nb {

std::int64_t HeadlessDevice::local_seconds() const {
  const double elapsed = m_elapsed ? m_elapsed() : 0;
  return m_clock_base + static_cast<std::int64_t>(elapsed);
}

void HeadlessDevice::set_local_time(std::int64_t local_seconds) {
  const double elapsed = m_elapsed ? m_elapsed() : 0;
  // Both methods cut the elapsed time to whole seconds, so the cut cancels out: setting 1000 at
  // 12.7 s stores 988, and the clock then reads 988 + 12 = 1000.
  m_clock_base = local_seconds - static_cast<std::int64_t>(elapsed);
}

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before. 1970-01-01 becomes day 306 of year 1969, and the sum below comes to
  // 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool number(std::string_view text, std::size_t at, std::size_t digits, unsigned& out) {
  // On failure out may already hold 0 or the first digits, so callers must not use it.
  if (at + digits > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

}  // namespace

std::int64_t local_day(std::int64_t local_seconds) {
  // Plain division would round towards zero and put the last second of 1969 into day 0; this
  // rounds down, so -1 gives day -1.
  return local_seconds >= 0 ? local_seconds / kSecondsPerDay
                            : -((-local_seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

std::string date_of_day(std::int64_t day) {
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(day, y, m, d);
  char out[32];
  std::snprintf(out, sizeof out, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return out;
}

bool parse_local_time(std::string_view text, std::int64_t& local_seconds) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The size test stands before the first text[...] so that no index runs past the end.
  if (!number(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !number(text, 5, 2, mo) ||
      text[7] != '-' || !number(text, 8, 2, d))
    return false;
  if (text.size() > 10) {
    if (text[10] != 'T' || !number(text, 11, 2, h) || text.size() < 16 || text[13] != ':' ||
        !number(text, 14, 2, mi))
      return false;
    if (text.size() > 16 && (text.size() != 19 || text[16] != ':' || !number(text, 17, 2, s)))
      return false;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  // 2026-02-30 runs on into March here and comes back as 2026-03-02, which differs from the text.
  const std::int64_t day = days_from_civil(y, mo, d);
  // A day past the month's end (2026-02-30) is no date.
  if (date_of_day(day) != text.substr(0, 10)) return false;
  // Written only on success; on false the caller's value is untouched.
  local_seconds = day * kSecondsPerDay + h * 3600 + mi * 60 + s;
  return true;
}

}  // namespace nb
