// Exact integer arithmetic behind the number conversions: 128-bit helpers,
// the rounding state of a truncated value, and a fixed-capacity big unsigned
// integer large enough for every decimal/binary conversion of the extended
// format (its widest operand, 5^16552 shifted by 64 bits, needs about 38,500
// bits).
#pragma once

#include <cstdint>

namespace numbers_detail {

__extension__ typedef unsigned __int128 u128;

// What was cut off below the last kept bit (or digit) of a value, as a
// fraction of that bit: all that rounding to nearest, ties to even, needs.
enum class Tail : std::uint8_t { kZero, kBelowHalf, kHalf, kAboveHalf };

inline bool RoundsUp(std::uint64_t kept, Tail tail) {
  return tail == Tail::kAboveHalf || (tail == Tail::kHalf && (kept & 1) != 0);
}

inline int BitLength(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  const auto lo = static_cast<std::uint64_t>(x);
  return lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

// The tail of a remainder r of a division by d (r < d).
template <typename T>
Tail RemainderTail(T r, T d) {
  if (r == 0) return Tail::kZero;
  const T rest = d - r;  // r compared with d/2 without overflowing 2r
  return r < rest ? Tail::kBelowHalf : r == rest ? Tail::kHalf : Tail::kAboveHalf;
}

// x >> shift; the dropped bits are folded into tail, which on entry tells what
// lay below x's last bit.
u128 ShiftRight(u128 x, std::int64_t shift, Tail& tail);

// 5^k for k <= 27, the powers whose product with a 64-bit value fits 128 bits.
inline constexpr int kMaxSmallPow5 = 27;
std::uint64_t SmallPow5(int k);

class BigUint {
 public:
  static constexpr int kCapacity = 640;  // 64-bit limbs

  BigUint() {}  // user-provided so that the limbs are never zero-filled
  explicit BigUint(std::uint64_t v) { Set(v); }
  BigUint(const BigUint& other);
  BigUint& operator=(const BigUint& other);

  void Set(std::uint64_t v);
  void SetPow5(std::uint32_t k);
  void SetProduct(const BigUint& a, const BigUint& b);
  void SetProduct(const BigUint& a, std::uint64_t m);
  void MulAdd(std::uint64_t m, std::uint64_t add);
  void ShiftLeft(std::uint64_t bits);
  void Sub(const BigUint& b);         // *this -= b; requires *this >= b
  void SubFrom(const BigUint& a);     // *this = a - *this; requires a >= *this

  bool IsZero() const { return size_ == 0; }
  std::int64_t BitLength() const;
  // Bits [pos, pos + 64) of the value; positions below 0 read as zero.
  std::uint64_t Bits64At(std::int64_t pos) const;
  // The value >> shift, which must fit 128 bits, with the dropped bits as tail.
  u128 Shifted(std::int64_t shift, Tail& tail) const;

  friend int Compare(const BigUint& a, const BigUint& b);
  // Compares a / 2^BitLength(a) with b / 2^BitLength(b).
  friend int CompareNormalized(const BigUint& a, const BigUint& b);

 private:
  std::uint64_t Limb(std::int64_t i) const { return i >= 0 && i < size_ ? limb_[i] : 0; }
  void Resize(int size);
  void Trim();

  int size_ = 0;
  std::uint64_t limb_[kCapacity];  // little-endian, no leading zero limbs; not initialised past size_
};

// floor(n / d) with the remainder as tail; the quotient must be below 2^64.
std::uint64_t DivideSmall(const BigUint& n, const BigUint& d, Tail& tail);

}  // namespace numbers_detail
