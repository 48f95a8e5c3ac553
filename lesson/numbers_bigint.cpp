/*
 * Carries out the exact integer work behind decimal and binary conversion: powers of five,
 * products, shifts, differences and one quotient, with whatever is cut off summed up as a Tail for
 * the caller to round by. A BigUint keeps its limbs in a fixed array, of which just the first
 * size_ hold meaningful values. Operations that can lengthen a number pass through Resize, which
 * enforces the capacity, and those that can leave zero limbs on top end in Trim. Compare and
 * BitLength depend on that trimmed form, and DivideSmall builds on both to correct an estimated
 * quotient.
 */
#include "numbers_bigint.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace numbers_detail {

namespace {

// 5^27 is the largest power of five that fits 64 bits, so one table entry can serve as a single
// MulAdd factor.
constexpr std::uint64_t kSmallPow5[kMaxSmallPow5 + 1] = {
    1ULL,
    5ULL,
    25ULL,
    125ULL,
    625ULL,
    3125ULL,
    15625ULL,
    78125ULL,
    390625ULL,
    1953125ULL,
    9765625ULL,
    48828125ULL,
    244140625ULL,
    1220703125ULL,
    6103515625ULL,
    30517578125ULL,
    152587890625ULL,
    762939453125ULL,
    3814697265625ULL,
    19073486328125ULL,
    95367431640625ULL,
    476837158203125ULL,
    2384185791015625ULL,
    11920928955078125ULL,
    59604644775390625ULL,
    298023223876953125ULL,
    1490116119384765625ULL,
    7450580596923828125ULL,
};

// 5^k is built from a table of 5^(256 j) and at most ten small factors. The
// table reaches past the largest power the conversions use (5^16552 for the
// deepest subnormals); it holds about 150 KB and is built on first use.
constexpr std::uint32_t kTableStep = 256;
// The last entry is 5^(65*256) = 5^16640, so with a remainder of up to 255 SetPow5 reaches
// 5^16895, about 39,230 bits or 613 limbs, within kCapacity.
constexpr std::uint32_t kTableEntries = 66;

// For k = 256 this multiplies nine times by 5^27, which makes 5^243, and then once by 5^13.
void MulPow5Small(BigUint& x, std::uint32_t k) {
  for (; k >= kMaxSmallPow5; k -= kMaxSmallPow5) x.MulAdd(kSmallPow5[kMaxSmallPow5], 0);
  if (k != 0) x.MulAdd(kSmallPow5[k], 0);
}

}  // namespace

// The index is not checked: k must lie in 0..kMaxSmallPow5.
std::uint64_t SmallPow5(int k) { return kSmallPow5[k]; }

u128 ShiftRight(u128 x, std::int64_t shift, Tail& tail) {
  if (shift <= 0) return x;
  bool half;
  bool rest;
  // Here x is below 2^128, which is at most half of the unit 2^shift, so a nonzero x is strictly
  // below half.
  if (shift > 128) {
    half = false;
    rest = x != 0;
    x = 0;
  } else {
    half = ((x >> (shift - 1)) & 1) != 0;
    const u128 below = (u128{1} << (shift - 1)) - 1;
    rest = (x & below) != 0;
    x = shift == 128 ? 0 : x >> shift;
  }
  // An incoming tail lies below the bits dropped here, so it can break a tie but never make one.
  // Shifting 6 (binary 110) right by 2 gives 1 with kHalf; had the tail been kBelowHalf on entry,
  // the result would be kAboveHalf.
  rest = rest || tail != Tail::kZero;
  tail = half ? (rest ? Tail::kAboveHalf : Tail::kHalf) : (rest ? Tail::kBelowHalf : Tail::kZero);
  return x;
}

BigUint::BigUint(const BigUint& other) : size_(other.size_) {
  std::memcpy(limb_, other.limb_, sizeof(std::uint64_t) * static_cast<std::size_t>(size_));
}

BigUint& BigUint::operator=(const BigUint& other) {
  if (this != &other) {
    size_ = other.size_;
    std::memcpy(limb_, other.limb_, sizeof(std::uint64_t) * static_cast<std::size_t>(size_));
  }
  return *this;
}

// Growing exposes limbs with indeterminate contents, so the caller must write them before they are
// read.
void BigUint::Resize(int size) {
  // The conversions bound every operand in advance; reaching this is a bug.
  if (size > kCapacity) throw std::length_error("BigUint capacity exceeded");
  size_ = size;
}

void BigUint::Trim() {
  while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
}

void BigUint::Set(std::uint64_t v) {
  limb_[0] = v;
  size_ = v != 0 ? 1 : 0;
}

// Takes the nearest table entry at or below k and multiplies up the rest: 5^16552 starts from
// entry 64 (5^16384), then takes 5^27 six times and 5^6 once.
void BigUint::SetPow5(std::uint32_t k) {
  static const std::vector<std::vector<std::uint64_t>> table = [] {
    std::vector<std::vector<std::uint64_t>> t;
    BigUint x(1);
    for (std::uint32_t j = 0; j < kTableEntries; ++j) {
      t.emplace_back(x.limb_, x.limb_ + x.size_);
      MulPow5Small(x, kTableStep);
    }
    return t;
  }();
  const std::uint32_t j = k / kTableStep;
  if (j >= kTableEntries) throw std::length_error("power of five out of range");
  const std::vector<std::uint64_t>& entry = table[j];
  Resize(static_cast<int>(entry.size()));
  std::copy(entry.begin(), entry.end(), limb_);
  MulPow5Small(*this, k % kTableStep);
}

// Schoolbook multiplication, one row per limb of a. The target must be neither operand, because
// its limbs are cleared before a and b are read.
void BigUint::SetProduct(const BigUint& a, const BigUint& b) {
  if (a.size_ == 0 || b.size_ == 0) {
    size_ = 0;
    return;
  }
  Resize(a.size_ + b.size_);
  std::fill(limb_, limb_ + size_, 0);
  for (int i = 0; i < a.size_; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < b.size_; ++j) {
      // Cannot overflow: (2^64-1)^2 + 2*(2^64-1) is exactly 2^128-1.
      const u128 t = u128{a.limb_[i]} * b.limb_[j] + limb_[i + j] + carry;
      limb_[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    limb_[i + b.size_] = carry;
  }
  Trim();
}

void BigUint::SetProduct(const BigUint& a, std::uint64_t m) {
  if (this != &a) *this = a;
  MulAdd(m, 0);
}

// A zero value has no limbs, so the loop is skipped and the result is simply add.
void BigUint::MulAdd(std::uint64_t m, std::uint64_t add) {
  std::uint64_t carry = add;
  for (int i = 0; i < size_; ++i) {
    const u128 t = u128{limb_[i]} * m + carry;
    limb_[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  if (carry != 0) {
    Resize(size_ + 1);
    limb_[size_ - 1] = carry;
  }
  Trim();  // m may be zero
}

void BigUint::ShiftLeft(std::uint64_t bits) {
  if (size_ == 0 || bits == 0) return;
  // Checked before the narrowing to int, which a huge shift would not survive.
  if (bits > 64ULL * kCapacity) throw std::length_error("BigUint capacity exceeded");
  const int limbs = static_cast<int>(bits / 64);
  const int off = static_cast<int>(bits % 64);
  const int old = size_;
  Resize(old + limbs + (off != 0 ? 1 : 0));
  if (off == 0) {
    // Runs from the top down because source and target overlap; going upwards would overwrite
    // limbs not yet moved.
    for (int i = old - 1; i >= 0; --i) limb_[i + limbs] = limb_[i];
  } else {
    limb_[old + limbs] = limb_[old - 1] >> (64 - off);
    for (int i = old - 1; i > 0; --i) limb_[i + limbs] = (limb_[i] << off) | (limb_[i - 1] >> (64 - off));
    limb_[limbs] = limb_[0] << off;
  }
  std::fill(limb_, limb_ + limbs, 0);
  Trim();
}

void BigUint::Sub(const BigUint& b) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < size_; ++i) {
    const std::uint64_t bi = b.Limb(i);
    const std::uint64_t d = limb_[i] - bi - borrow;
    // Compares rather than adding borrow to bi, since that sum would wrap to 0 when bi is 2^64-1.
    borrow = (limb_[i] < bi || (limb_[i] == bi && borrow != 0)) ? 1 : 0;
    limb_[i] = d;
  }
  Trim();
}

void BigUint::SubFrom(const BigUint& a) {
  std::uint64_t borrow = 0;
  const int old = size_;
  Resize(a.size_);
  for (int i = 0; i < a.size_; ++i) {
    // Limbs from old upwards were only just exposed by Resize and hold no value yet, so they count
    // as zero.
    const std::uint64_t bi = i < old ? limb_[i] : 0;
    const std::uint64_t ai = a.limb_[i];
    limb_[i] = ai - bi - borrow;
    borrow = (ai < bi || (ai == bi && borrow != 0)) ? 1 : 0;
  }
  Trim();
}

std::int64_t BigUint::BitLength() const {
  if (size_ == 0) return 0;
  return 64 * static_cast<std::int64_t>(size_) - __builtin_clzll(limb_[size_ - 1]);
}

std::uint64_t BigUint::Bits64At(std::int64_t pos) const {
  if (pos <= -64) return 0;
  if (pos < 0) return Limb(0) << (-pos);
  const std::int64_t i = pos / 64;
  const int off = static_cast<int>(pos % 64);
  std::uint64_t w = Limb(i) >> off;
  // Skipped for off = 0, where the shift by 64 would be undefined.
  if (off != 0) w |= Limb(i + 1) << (64 - off);
  return w;
}

u128 BigUint::Shifted(std::int64_t shift, Tail& tail) const {
  const u128 kept = u128{Bits64At(shift)} | (u128{Bits64At(shift + 64)} << 64);
  tail = Tail::kZero;
  if (shift <= 0) return kept;
  const bool half = ((Bits64At(shift - 1) & 1) != 0);
  // Any bit set below position shift - 1?
  const std::int64_t below = shift - 1;
  bool rest = false;
  // Positions past size_ hold no limbs, so the scan stops there even when the shift exceeds the
  // whole number.
  const std::int64_t full = std::min<std::int64_t>(below / 64, size_);
  for (std::int64_t i = 0; i < full && !rest; ++i) rest = limb_[i] != 0;
  if (!rest && below % 64 != 0) rest = (Limb(below / 64) & ((1ULL << (below % 64)) - 1)) != 0;
  tail = half ? (rest ? Tail::kAboveHalf : Tail::kHalf) : (rest ? Tail::kBelowHalf : Tail::kZero);
  return kept;
}

int Compare(const BigUint& a, const BigUint& b) {
  if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
  for (int i = a.size_ - 1; i >= 0; --i) {
    if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
  }
  return 0;
}

// Aligns both numbers at their top bits and compares 64 bits at a time, so 5 (101) and 10 (1010)
// are equal. The shorter one reads as zeros once it runs out.
int CompareNormalized(const BigUint& a, const BigUint& b) {
  std::int64_t pa = a.BitLength();
  std::int64_t pb = b.BitLength();
  for (;;) {
    pa -= 64;
    pb -= 64;
    const std::uint64_t wa = a.Bits64At(pa);
    const std::uint64_t wb = b.Bits64At(pb);
    if (wa != wb) return wa < wb ? -1 : 1;
    if (pa <= 0 && pb <= 0) return 0;
  }
}

std::uint64_t DivideSmall(const BigUint& n, const BigUint& d, Tail& tail) {
  const std::int64_t ld = d.BitLength();
  if (ld <= 64) {
    Tail unused;
    // With d below 2^64 and the quotient below 2^64, n fits 128 bits and nothing is lost.
    const u128 nn = n.Shifted(0, unused);
    const std::uint64_t dd = d.Bits64At(0);
    tail = RemainderTail<std::uint64_t>(static_cast<std::uint64_t>(nn % dd), dd);
    return static_cast<std::uint64_t>(nn / dd);
  }
  // Estimate from the leading 64 bits of d: at most one below the quotient
  // and at most a few units above it.
  const std::int64_t s = ld - 64;
  const std::uint64_t dh = d.Bits64At(s);
  const u128 nh = u128{n.Bits64At(s)} | (u128{n.Bits64At(s + 64)} << 64);
  u128 estimate = nh / dh;
  // Cutting d down to its leading bits can push the estimate past 64 bits although the true
  // quotient fits.
  if (estimate > std::numeric_limits<std::uint64_t>::max()) estimate = std::numeric_limits<std::uint64_t>::max();
  auto q = static_cast<std::uint64_t>(estimate);
  BigUint r;
  r.SetProduct(d, q);
  while (Compare(r, n) > 0) {
    r.Sub(d);
    --q;
  }
  r.SubFrom(n);
  // One correction is enough, as the estimate is at most one too low.
  if (Compare(r, d) >= 0) {
    r.Sub(d);
    ++q;
  }
  if (r.IsZero()) {
    tail = Tail::kZero;
    return q;
  }
  // Doubling the remainder compares it with half of d without dividing an odd d.
  r.ShiftLeft(1);
  const int c = Compare(r, d);
  tail = c < 0 ? Tail::kBelowHalf : c == 0 ? Tail::kHalf : Tail::kAboveHalf;
  return q;
}

}  // namespace numbers_detail
