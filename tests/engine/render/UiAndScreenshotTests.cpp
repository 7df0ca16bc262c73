// The UI pass over the 3D frame, and screenshots of the presented frame.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "RenderFixture.h"
#include "TempDir.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quendra::test {
namespace {

using engine::UiDrawData;
using engine::UiTexture;

/// Appends an axis-aligned quad (screen pixels, origin bottom-left) as its own command.
void AddQuad(UiDrawData& data, glm::vec2 min, glm::vec2 max, glm::vec4 color,
             std::shared_ptr<const UiTexture> texture = nullptr, glm::vec4 clip = {0, 0, -1, -1}) {
  // Indices are absolute within the shared vertex list, so a second quad starts at 4 and uses 4,
  // 5, 6, 4, 6, 7.
  const auto first = static_cast<std::uint32_t>(data.Vertices.size());
  // v = 0 is the texture's top row, which sits at the top (max.y) of the quad.
  data.Vertices.push_back({{min.x, min.y}, {0, 1}, color});
  data.Vertices.push_back({{max.x, min.y}, {1, 1}, color});
  data.Vertices.push_back({{max.x, max.y}, {1, 0}, color});
  data.Vertices.push_back({{min.x, max.y}, {0, 0}, color});
  const auto firstIndex = static_cast<std::uint32_t>(data.Indices.size());
  // Two triangles share the diagonal from min to max, both counter-clockwise with y pointing up.
  for (const std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) data.Indices.push_back(first + i);
  // The command shares ownership of the texture, so the draw data keeps it alive until it is
  // cleared.
  data.Commands.push_back({std::move(texture), firstIndex, 6, clip});
}

// Adds a UI draw list to the pixel fixture. The renderer gets a pointer to the same object each
// time it asks, so a test changes the UI by editing it between frames.
class UiPixelTest : public PixelTest {
 protected:
  void SetUp() override {
    PixelTest::SetUp();
    // A skip in the base SetUp returns only from that function. The renderer is still null then,
    // so the line that registers the provider must not be reached.
    if (IsSkipped()) return;
    ui.ScreenWidth = kWidth;
    ui.ScreenHeight = kHeight;
    renderer->SetUiDrawDataProvider([this] { return &ui; });
  }
  UiDrawData ui;
};

TEST_F(UiPixelTest, TranslucentQuadBlendsOverTheFrameByItsAlpha) {
  camera->BackgroundColor = {0, 0, 1, 1};
  // Red and green become 0.15 × 255 ≈ 38, and blue stays at 255 because quad and background both
  // have it full.
  AddQuad(ui, {0, 0}, {kWidth, kHeight}, {1, 1, 1, 0.15F});
  Render();
  // 0.15 × white + 0.85 × blue.
  EXPECT_TRUE(RgbNear(Centre(), {38, 38, 255}, 1));
  EXPECT_EQ(renderer->LastFrameStats().UiCommands, 1);
}

TEST_F(UiPixelTest, GlyphCoverageShowsInsideTheClipRectAndNowhereOutside) {
  auto glyph = std::make_shared<UiTexture>();
  glyph->Width = 4;
  glyph->Height = 4;
  glyph->AlphaOnly = true;
  // Full coverage everywhere; the colour bytes are ignored for an alpha-only texture.
  glyph->Pixels.assign(4 * 4 * 4, 255);
  // With green zeroed, a renderer that used the colour bytes would draw this green quad black. The
  // alpha bytes stay at 255 and carry the coverage.
  for (std::size_t i = 0; i < glyph->Pixels.size(); i += 4) glyph->Pixels[i + 1] = 0;
  const glm::vec4 clip(0, 0, kWidth / 2, kHeight);  // the left half
  AddQuad(ui, {0, 0}, {kWidth, kHeight}, {0, 1, 0, 1}, glyph, clip);
  Render();
  const std::vector<std::uint8_t> pixels = renderer->ReadPixels(0, 0, kWidth, kHeight);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  int greenInside = 0;
  int greenOutside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kWidth + x) * 4;
      // An exact match is possible because coverage and vertex alpha are both full, so nothing of
      // the background is mixed in.
      const bool green = pixels[i] == 0 && pixels[i + 1] == 255 && pixels[i + 2] == 0;
      (x < kWidth / 2 ? greenInside : greenOutside) += green ? 1 : 0;
    }
  }
  // Every pixel of the left half has to be green, 48 × 160 = 7680 of them, so a clip edge that is
  // off by one column fails here or in the next check.
  EXPECT_EQ(greenInside, kWidth / 2 * kHeight);
  EXPECT_EQ(greenOutside, 0);
}

TEST_F(UiPixelTest, ChangedTextureIsUploadedAgainWhenItsVersionMoves) {
  auto texture = std::make_shared<UiTexture>();
  texture->Width = 1;
  texture->Height = 1;
  texture->Pixels = {255, 0, 0, 255};
  AddQuad(ui, {0, 0}, {kWidth, kHeight}, {1, 1, 1, 1}, texture);
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 0, 0}, 1));
  // The pixels change but the version does not, so the renderer has no sign that its copy is out
  // of date.
  texture->Pixels = {0, 0, 255, 255};
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 0, 0}, 1)) << "same version: the cached copy is drawn";
  ++texture->Version;
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {0, 0, 255}, 1));
}

// A texture that grew is given new storage and drawn whole; one that died is freed after the frame,
// and the renderer's live objects say so.
TEST_F(UiPixelTest, GrownTexturesAreStoredAnewAndDeadOnesFreed) {
  // The renderer may hold textures of its own, so the checks compare with this baseline and not
  // with zero.
  const engine::RenderResources before = renderer->LiveResources();
  auto texture = std::make_shared<UiTexture>();
  texture->Width = 1;
  texture->Height = 1;
  texture->Pixels = {255, 0, 0, 255};
  AddQuad(ui, {0, 0}, {kWidth, kHeight}, {1, 1, 1, 1}, texture);
  Render();
  EXPECT_EQ(renderer->LiveResources().Textures, before.Textures + 1);
  // One texel of four bytes.
  EXPECT_EQ(renderer->LiveResources().TextureBytes, before.TextureBytes + 4);
  texture->Width = 2;
  texture->Pixels = {0, 0, 255, 255, 0, 0, 255, 255};
  ++texture->Version;
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {0, 0, 255}, 1));
  // 2 × 1 texels of four bytes make 8. The old storage must be gone, or the total would be 12
  // above the baseline.
  EXPECT_EQ(renderer->LiveResources().TextureBytes, before.TextureBytes + 8);
  // The quad's command and the local pointer both own the texture, so both have to let go before
  // it can die.
  ui.Clear();
  texture.reset();
  Render();
  Render();
  EXPECT_EQ(renderer->LiveResources().Textures, before.Textures);
  EXPECT_EQ(renderer->LiveResources().TextureBytes, before.TextureBytes);
}

TEST_F(UiPixelTest, ScreenshotIsAPngOfThePresentedFrameWithTheTopRowFirst) {
  AddQuad(ui, {0, kHeight / 2}, {kWidth, kHeight}, {1, 0, 0, 1});  // top half red
  AddQuad(ui, {0, 0}, {kWidth, kHeight / 2}, {0, 0, 1, 1});        // bottom half blue
  // The capture has to fail before the first Render, since there is no presented frame to save.
  EXPECT_FALSE(renderer->CaptureScreenshot(std::filesystem::temp_directory_path() / "never.png").Ok())
      << "nothing presented yet";
  Render();
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "frame.png";
  ASSERT_TRUE(renderer->CaptureScreenshot(file).Ok());

  int w = 0;
  int h = 0;
  int channels = 0;
  // Asking for three channels fixes the layout at w * 3 bytes a row, whatever the file stores. The
  // deleter returns the buffer to stb even when a later check ends the test.
  std::unique_ptr<unsigned char, void (*)(void*)> image(stbi_load(file.string().c_str(), &w, &h, &channels, 3),
                                                        stbi_image_free);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  const unsigned char* firstRow = image.get();
  // Rows are packed without padding, so the last one starts at 159 × 96 × 3 = 45792 bytes.
  const unsigned char* lastRow = image.get() + static_cast<std::size_t>((h - 1) * w * 3);
  // UI coordinates start at the bottom and image rows at the top, so the upper, red quad must come
  // first. An unflipped readback would swap the two colours.
  EXPECT_EQ(glm::ivec3(firstRow[0], firstRow[1], firstRow[2]), glm::ivec3(255, 0, 0));
  EXPECT_EQ(glm::ivec3(lastRow[0], lastRow[1], lastRow[2]), glm::ivec3(0, 0, 255));
}

TEST_F(UiPixelTest, ScreenshotToAnUnwritablePathFailsWithAReason) {
  // A frame is presented first, so that the failure comes from the path and not from having
  // nothing to capture.
  Render();
  const auto result = renderer->CaptureScreenshot("/nonexistent-folder/frame.png");
  EXPECT_FALSE(result.Ok());
  EXPECT_FALSE(result.ErrorMessage().empty());
}

}  // namespace
}  // namespace quendra::test
