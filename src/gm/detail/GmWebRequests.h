#pragma once
// The engine system that carries the GM client's HTTPS requests: it owns one
// WebRequestSystem (so connections to the GM service are reused) and polls it
// at the start of every frame, which is where completions are delivered.

#include <filesystem>

#include "engine/core/System.h"
#include "engine/net/WebRequestSystem.h"

namespace ZelkorGM::detail {

class GmWebRequests final : public engine::System {
 public:
  /// The requests of the current world's GM client; the system is added on first use.
  static GmWebRequests& Of(engine::World& world);

  /// The web request system the GM requests are sent on.
  engine::WebRequestSystem& Requests() { return _requests; }
  /// Trusts caFile (empty: the system's trust store) for every request sent afterwards.
  void UseCaFile(const std::filesystem::path& caFile);

  void OnBeginFrame() override { _requests.Poll(); }

 private:
  engine::WebRequestSystem _requests;
};

}  // namespace ZelkorGM::detail
