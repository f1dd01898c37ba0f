// The native half of a large page call: parsing the arguments' JSON text and reading an
// 8,000,000-element byte array out of it (the PDF saves send their document this way), the
// generic way and the way the dispatcher does it.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <string>

#include "aims.h"
#include "commands/argument_text.h"
#include "commands/arguments.h"

namespace {

namespace json = boost::json;
using koravent::commands::ArgumentKind;
using koravent::commands::read_argument;

constexpr std::size_t kElements = 8'000'000;

const std::string& byte_array_text() {
  static const std::string text = [] {
    std::string built = "{\"bytes\":[";
    built.reserve(kElements * 4 + 16);
    for (std::size_t i = 0; i < kElements; ++i) {
      if (i != 0) built += ',';
      built += std::to_string((i * 31) & 255);
    }
    built += "]}";
    return built;
  }();
  return text;
}

void BM_ParseByteArrayArguments(benchmark::State& state) {
  const auto& text = byte_array_text();
  for (auto _ : state) {
    auto value = json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseByteArrayArguments)->Unit(benchmark::kMillisecond);

void BM_ReadByteArrayArgument(benchmark::State& state) {
  const auto parsed = json::parse(byte_array_text());
  const auto& arguments = parsed.as_object();
  for (auto _ : state) {
    auto value =
        read_argument(arguments, "save_quiz_report_pdf", {"bytes", ArgumentKind::ByteArray});
    if (!value) {
      state.SkipWithError("the byte array was refused");
      return;
    }
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ReadByteArrayArgument)->Unit(benchmark::kMillisecond);

// What the dispatcher does: bytes collected while parsing, no JSON value per element.
void BM_ParseArgumentsCollectingBytes(benchmark::State& state) {
  const auto& text = byte_array_text();
  constexpr std::string_view keys[] = {"bytes"};
  for (auto _ : state) {
    auto parsed = koravent::commands::parse_arguments(text, keys);
    if (!parsed || parsed->byte_arrays.at("bytes").size() != kElements) {
      state.SkipWithError("the byte array was not collected");
      return;
    }
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseArgumentsCollectingBytes)->Unit(benchmark::kMillisecond);
// Its aim is the whole way's; the generic parse above is what it replaced.
[[maybe_unused]] const bool kCollectingAim = koravent::bench::set_aim(
    "BM_ParseArgumentsCollectingBytes",
    {"under 1 s from page to native body, of which this is a part", "BM_ParseByteArrayArguments"});

}  // namespace
