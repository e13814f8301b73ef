#include "platform/pictures/heif/heif_plugins.h"

#include <libheif/heif_plugin.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/pictures/heif/heif_av1_plugin.h"
#include "platform/pictures/heif/heif_hevc_plugin.h"
#include "platform/pictures/heif/heif_plugin_image.h"

namespace vistrama {
namespace {

// A decode holds a set from before its context is made until after it is freed; the
// loader decodes a picture or two at a time.
constexpr std::size_t kSets = 8;

struct PluginSet {
  heif_decoder_plugin hevc;
  heif_decoder_plugin av1;
  // Written by the decode that takes the set before it lends it to its context, and read
  // as libheif makes decoders there.
  CodecTerms terms = {};
  bool lent = false;
};

template <std::size_t kSet>
heif_error MakeDecoder(void** decoder);

template <std::size_t... kSet>
std::array<PluginSet, kSets> PluginSets(std::index_sequence<kSet...>) {
  return {PluginSet{HevcDecoderPlugin(MakeDecoder<kSet>), Av1DecoderPlugin(MakeDecoder<kSet>)}...};
}

struct Pool {
  std::array<PluginSet, kSets> sets = PluginSets(std::make_index_sequence<kSets>());
  std::mutex mutex;
  std::condition_variable returned;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

template <std::size_t kSet>
heif_error MakeDecoder(void** decoder) {
  return NewCodedStream(decoder, ThePool().sets[kSet].terms);
}

}  // namespace

OwnHeifDecoders::OwnHeifDecoders(int threads, std::span<const DeclaredSize> declared) {
  Pool& pool = ThePool();
  const auto free = [&pool] {
    return std::find_if(pool.sets.begin(), pool.sets.end(),
                        [](const PluginSet& set) { return !set.lent; });
  };
  std::unique_lock lock(pool.mutex);
  pool.returned.wait(lock, [&] { return free() != pool.sets.end(); });
  PluginSet& set = *free();
  set_ = static_cast<std::size_t>(&set - pool.sets.data());
  set.lent = true;
  set.terms = CodecTerms{threads, &delivered_, declared};
}

OwnHeifDecoders::~OwnHeifDecoders() {
  Pool& pool = ThePool();
  {
    const std::lock_guard lock(pool.mutex);
    pool.sets[set_].lent = false;
  }
  pool.returned.notify_one();
}

heif_error OwnHeifDecoders::LendTo(heif_context& context) const {
  const PluginSet& set = ThePool().sets[set_];
  const heif_error error = heif_register_decoder(&context, &set.hevc);
  return error.code == heif_error_Ok ? heif_register_decoder(&context, &set.av1) : error;
}

}  // namespace vistrama
