// Speed of the number library against the x87 and the C library on the same
// inputs: TextToNumber against strtold, FormatByPattern against printf's
// %.17Le, the product against the x87 multiply. After the usual table it
// prints each pair's time ratio (fastest repetition against fastest) and
// flags those above 1.0. The references need long double to be the x87
// format; elsewhere only the library's own timings are taken.

#include "numbers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define GRAVITY_X87_REFERENCE 1
#include "x87_bits.h"
#endif

namespace {

constexpr double kSlowRatio = 1.0;
// Single runs of the short mix vary by up to 2x on a busy machine; the
// ratios compare the fastest of several.
constexpr int kRepetitions = 5;

// Texts with ',' as the separator; strtold reads the same with '.'.
const std::vector<std::u16string> kShortTexts = {u"5", u"12,3456", u"-3", u"0,05", u"1e20"};
const std::vector<std::u16string> kLongTexts = {
    u"3,14159265358979323846264338327950288419e4000",
    u"-98765432109876543210,987654321098765432e-4200",
    u"0,000000000000123456789012345678901234567e-4900",
    u"1,18973149535723176502126385303097020516e4932",
    u"1234567890123456789012345678901234,5678e4800",
    u"36451995318824746025284059336194198163990e-4991",
};

const std::vector<double> kMasses = {5.0, 0.05, 12.3456, 0.4905, -3.0, 0.0004, 1e20};

// Doubles as the lesson stores them and extended values of every size.
std::vector<Extended> DisplayValues() {
  std::vector<Extended> v;
  for (double mass : kMasses) v.push_back(StoreDouble(GravityConst * Extended(mass)));
  for (double d : {0.4905, 1234567.0, 1e17, 1e308, 5e-324}) v.push_back(d);
  SetDecimalMark(u'.');
  for (const char16_t* text : {u"123456789012345678901", u"1e4000", u"-3.3e-4000", u"0.0625"}) v.push_back(TextToNumber(text));
  v.push_back(GravityConst);
  return v;
}

void ProductLoop(benchmark::State& state, const std::vector<double>& masses) {
  for (auto _ : state)
    for (double m : masses) benchmark::DoNotOptimize(GravityConst * Extended(m));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(masses.size()));
}

void TextToNumberLoop(benchmark::State& state, const std::vector<std::u16string>& texts) {
  SetDecimalMark(u',');
  for (auto _ : state)
    for (const std::u16string& t : texts) benchmark::DoNotOptimize(TextToNumber(t));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}

void FormatByPatternLoop(benchmark::State& state, const std::vector<Extended>& values) {
  SetDecimalMark(u',');
  for (auto _ : state)
    for (Extended x : values) benchmark::DoNotOptimize(FormatByPattern(u"0.#####", x));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}

#ifdef GRAVITY_X87_REFERENCE
std::vector<std::string> ForStrtold(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& t : texts) {
    std::string s(t.begin(), t.end());
    std::replace(s.begin(), s.end(), ',', '.');
    out.push_back(s);
  }
  return out;
}

void X87ProductLoop(benchmark::State& state, const std::vector<double>& masses) {
  const long double g = ToHardware(GravityConst);
  for (auto _ : state)
    for (double m : masses) benchmark::DoNotOptimize(g * static_cast<long double>(m));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(masses.size()));
}

void StrtoldLoop(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(std::strtold(t.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}

void SnprintfLoop(benchmark::State& state, const std::vector<long double>& values) {
  char buf[64];
  for (auto _ : state)
    for (long double x : values) {
      std::snprintf(buf, sizeof buf, "%.17Le", x);
      benchmark::DoNotOptimize(buf);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
#endif

// Google Benchmark 1.8 replaced Run::error_occurred by Run::skipped; this
// reads whichever the installed release has.
template <class Run>
bool Failed(const Run& run) {
  if constexpr (requires { run.skipped; })
    return run.skipped != decltype(run.skipped){};
  else
    return run.error_occurred;
}

// The console table as usual, and each benchmark's CPU time per iteration
// kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "min";
      if (!usable || Failed(run)) continue;
      const std::string& name = run.run_name.function_name;
      const double t = run.GetAdjustedCPUTime();
      auto [it, fresh] = times_.emplace(name, t);
      if (!fresh) it->second = std::min(it->second, t);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "ours / reference = r" for a pair that ran; true when r is too
  // high and the pair has a bound.
  bool PrintRatio(const std::string& ours, const std::string& reference, const char* label,
                  bool bounded = true) const {
    const auto a = times_.find(ours), b = times_.find(reference);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return false;
    const double r = a->second / b->second;
    const bool slow = bounded && r > kSlowRatio;
    std::printf("%s = %.2f%s\n", label, r, slow ? "   ** above 1.0" : "");
    return slow;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Extended> values = DisplayValues();
  std::vector<benchmark::internal::Benchmark*> registered = {
      benchmark::RegisterBenchmark("TextToNumber/short", TextToNumberLoop, kShortTexts),
      benchmark::RegisterBenchmark("TextToNumber/long", TextToNumberLoop, kLongTexts),
      benchmark::RegisterBenchmark("FormatByPattern/0.#####", FormatByPatternLoop, values),
      benchmark::RegisterBenchmark("GravityConst*mass", ProductLoop, kMasses)};
#ifdef GRAVITY_X87_REFERENCE
  std::vector<long double> x87_values;
  for (Extended x : values) x87_values.push_back(ToHardware(x));
  registered.push_back(benchmark::RegisterBenchmark("strtold/short", StrtoldLoop, ForStrtold(kShortTexts)));
  registered.push_back(benchmark::RegisterBenchmark("strtold/long", StrtoldLoop, ForStrtold(kLongTexts)));
  registered.push_back(benchmark::RegisterBenchmark("snprintf/%.17Le", SnprintfLoop, x87_values));
  registered.push_back(benchmark::RegisterBenchmark("x87 g*mass", X87ProductLoop, kMasses));
#endif
  const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  for (benchmark::internal::Benchmark* b : registered)
    b->Repetitions(kRepetitions)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  bool slow = reporter.PrintRatio("TextToNumber/short", "strtold/short", "TextToNumber / strtold (short texts)");
  slow |= reporter.PrintRatio("TextToNumber/long", "strtold/long", "TextToNumber / strtold (long texts)");
  slow |= reporter.PrintRatio("FormatByPattern/0.#####", "snprintf/%.17Le", "FormatByPattern / snprintf");
  // Reported, not flagged: no library call can match one machine instruction.
  reporter.PrintRatio("GravityConst*mass", "x87 g*mass", "product / x87 multiply", false);
  if (slow) std::printf("some ratios are above %.1f\n", kSlowRatio);
  return 0;
}
