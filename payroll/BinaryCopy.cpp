// The binary COPY encoding: big-endian lengths and integers, dates as days from 2000-01-01,
// numerics as base-10000 digit groups with their weight, sign and scale.
#include "payroll/BinaryCopy.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "nrw/Messages.h"

namespace payroll {
namespace {

// pg_type oids (catalog/pg_type.dat).
constexpr unsigned kInt4Oid = 23;
constexpr unsigned kTextOid = 25;
constexpr unsigned kVarcharOid = 1043;
constexpr unsigned kDateOid = 1082;
constexpr unsigned kNumericOid = 1700;

constexpr char kSignature[] = "PGCOPY\n\377\r\n";  // and its terminating NUL: 11 bytes
constexpr uint16_t kNumericNegative = 0x4000;
constexpr int kNumericScale = 2;

void PutUint16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xff);
}

void PutUint32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xff);
}

void PutInt32(std::string& out, int32_t value) {
  PutUint32(out, static_cast<uint32_t>(value));
}

[[noreturn]] void Unfit(const char* what) {
  throw nrw::Exception(nrw::TrFormat("a demo value does not fit its column: {}", what));
}

// Days from 2000-01-01 to an ISO date 'YYYY-MM-DD'.
int32_t PostgresDay(std::string_view text) {
  int year = 0;
  unsigned month = 0, day = 0;
  const auto number = [&](size_t begin, size_t count, auto& out) {
    const char* first = text.data() + begin;
    const auto [end, error] = std::from_chars(first, first + count, out);
    return error == std::errc() && end == first + count;
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !number(0, 4, year) ||
      !number(5, 2, month) || !number(8, 2, day))
    Unfit("date");
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!date.ok())
    Unfit("date");
  constexpr std::chrono::sys_days kEpoch = std::chrono::year{2000} / 1 / 1;
  return static_cast<int32_t>((std::chrono::sys_days{date} - kEpoch).count());
}

// A number of hundredths as NUMERIC with two decimals: the integer part in groups of four
// digits from the point leftwards, the two decimals as the first group after it.
void PutNumeric(std::string& out, int64_t hundredths) {
  const uint64_t magnitude =
      hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  uint64_t whole = magnitude / 100;
  const uint16_t fraction = static_cast<uint16_t>(magnitude % 100 * 100);
  uint16_t groups[8];  // the integer part's, lowest first
  int integerGroups = 0;
  for (; whole > 0; whole /= 10000)
    groups[integerGroups++] = static_cast<uint16_t>(whole % 10000);
  // Zero groups at either end are implied by the weight and need not be sent.
  int lowest = 0;
  if (fraction == 0) {
    while (lowest < integerGroups && groups[lowest] == 0)
      ++lowest;
  }
  const int digits = integerGroups - lowest + (fraction != 0 ? 1 : 0);
  const int weight = integerGroups > 0 ? integerGroups - 1 : -1;
  PutInt32(out, 8 + 2 * digits);  // four 16-bit header fields, then the groups
  PutUint16(out, static_cast<uint16_t>(digits));
  PutUint16(out, static_cast<uint16_t>(digits == 0 ? 0 : weight));
  PutUint16(out, hundredths < 0 ? kNumericNegative : 0);
  PutUint16(out, kNumericScale);
  for (int i = integerGroups - 1; i >= lowest; --i)
    PutUint16(out, groups[i]);
  if (fraction != 0)
    PutUint16(out, fraction);
}

}  // namespace

CopyType CopyTypeOfOid(unsigned oid, const std::string& column) {
  switch (oid) {
    case kInt4Oid:
      return CopyType::kInteger;
    case kTextOid:
    case kVarcharOid:
      return CopyType::kText;
    case kDateOid:
      return CopyType::kDate;
    case kNumericOid:
      return CopyType::kNumeric;
    default:
      throw nrw::Exception(
          nrw::TrFormat("column {} has a type the demo loader does not write", column));
  }
}

BinaryCopy::BinaryCopy(std::vector<CopyType> columns) : columns_(std::move(columns)) {
  Start();
}

void BinaryCopy::Start() {
  data_.clear();
  data_.append(kSignature, sizeof kSignature);
  PutUint32(data_, 0);  // flags
  PutUint32(data_, 0);  // header extension length
  rows_ = 0;
}

void BinaryCopy::Add(std::span<const SqlValue> row) {
  if (row.size() != columns_.size())
    Unfit("number of values");
  PutUint16(data_, static_cast<uint16_t>(row.size()));
  for (size_t i = 0; i < row.size(); ++i)
    Value(columns_[i], row[i]);
  ++rows_;
}

void BinaryCopy::Value(CopyType type, const SqlValue& value) {
  if (value.kind() == SqlValue::Kind::kNull) {
    PutInt32(data_, -1);
    return;
  }
  switch (type) {
    case CopyType::kInteger: {
      if (value.kind() != SqlValue::Kind::kInteger ||
          value.integer() < std::numeric_limits<int32_t>::min() ||
          value.integer() > std::numeric_limits<int32_t>::max())
        Unfit("integer");
      PutInt32(data_, 4);
      PutInt32(data_, static_cast<int32_t>(value.integer()));
      return;
    }
    case CopyType::kText: {
      if (value.kind() != SqlValue::Kind::kText)
        Unfit("text");
      PutInt32(data_, static_cast<int32_t>(value.text().size()));
      data_.append(value.text());
      return;
    }
    case CopyType::kDate: {
      if (value.kind() != SqlValue::Kind::kText)
        Unfit("date");
      PutInt32(data_, 4);
      PutInt32(data_, PostgresDay(value.text()));
      return;
    }
    case CopyType::kNumeric: {
      int64_t hundredths;
      if (value.kind() == SqlValue::Kind::kInteger) {
        hundredths = value.integer() * 100;
      } else if (value.kind() == SqlValue::Kind::kReal && std::isfinite(value.real()) &&
                 std::fabs(value.real()) < 1e15) {
        // Money and hours were made as hundredths / 100: the nearest hundredth is exact.
        hundredths = std::llround(value.real() * 100.0);
      } else {
        Unfit("number");
      }
      PutNumeric(data_, hundredths);
      return;
    }
  }
}

std::string BinaryCopy::Take() {
  PutUint16(data_, 0xffff);  // the trailer: a field count of -1
  std::string taken = std::move(data_);
  data_ = std::string();
  Start();
  return taken;
}

}  // namespace payroll
