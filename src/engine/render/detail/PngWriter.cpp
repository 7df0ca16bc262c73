/*
 * Flips and repacks a bottom-up RGBA buffer into a tightly packed RGB one, then hands that to
 * stb_image_write. Bad dimensions, a short buffer and a failed write each end in a logged error
 * and a returned Error.
 */
#include "engine/render/detail/PngWriter.h"

#include "engine/core/Log.h"

// The one place stb_image_write's implementation is compiled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::detail {

Result<void> WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // The sign tests come first, so a negative size that wrapped in the casts never reaches the
  // product. A 2x2 image needs 16 bytes; a longer buffer passes and its tail is ignored.
  if (width <= 0 || height <= 0 || rgba.size() < w * h * 4U) {
    Log::Error(fmt::format("Screenshot: no {0}x{1} image to write to {2}", width, height, path.string()));
    return Error{"no image to write"};
  }
  std::vector<std::uint8_t> rgb(w * h * 3U);
  for (std::size_t row = 0; row < h; ++row) {
    // With h = 3, output row 0 reads source row 2 and output row 2 reads source row 0.
    const std::uint8_t* src = &rgba[(h - 1 - row) * w * 4U];
    std::uint8_t* dst = &rgb[row * w * 3U];
    for (std::size_t x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  // The stride is width * 3 because rows carry no padding; a return of 0 means failure.
  if (stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
    std::string message = fmt::format("Screenshot: {0} could not be written", path.string());
    Log::Error(message);
    return Error{std::move(message)};
  }
  Log::Info(fmt::format("Screenshot: wrote {0} ({1}x{2})", path.string(), width, height));
  return {};
}

}  // namespace engine::detail
