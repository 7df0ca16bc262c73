#pragma once
// Base of the three navigation managers (panels, overlays, popups).
//
// A manager owns a table of views by content type and shows at most one of
// them at a time, its active view. Opening happens in two halves: this base
// makes the view active and starts listening to it (Initialize), then the
// derived manager asks the view to open. The view's own Opened and Closed
// reports drive the rest: Opened raises the manager's Opened, Closed makes
// the manager idle again and raises its Closed.
//
// Event order over one open and close: Opening, ActiveViewChanged, later
// Opened (only if the view reports it), Closing (when the close goes
// through the manager and someone listens), Closed.
//
// Definition tables are data the game fills in code: Variations holds tables
// by variation name; only "Default" is ever used. The type index (view class
// to content type) is built once at Start. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "navigation/ContentBase.h"
#include "navigation/ContentDefinitionDictionary.h"
#include "navigation/UiVariationsDictionary.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class ContentManagerBase : public engine::Component {
 public:
  /// The variation every manager reads.
  static constexpr std::string_view kDefaultVariation = "Default";

  /// Holds one variation, "Default", with an empty table.
  ContentManagerBase();
  ~ContentManagerBase() override;
  ContentManagerBase(const ContentManagerBase&) = delete;
  ContentManagerBase& operator=(const ContentManagerBase&) = delete;

  /// Tables of views by variation name; fill in code before the first open.
  UiVariationsDictionary Variations;

  /// The "Default" variation's table; an empty table (after an Error line) when that variation is missing.
  const ContentDefinitionDictionary& Definitions() const;
  /// Adds view under contentType to a variation's table (created with a Warning when missing);
  /// an existing entry is kept and an Error logged. The type index is not updated.
  void AddDefinition(std::string_view contentType, ContentBase& content,
                     std::string_view variation = kDefaultVariation);
  /// The view of the content type that the type index gives for T, as T; nullptr when T is not
  /// indexed (an Error line) or the view is gone or not a T.
  template <class T>
  T* GetDefinition() const {
    return dynamic_cast<T*>(FindIndexedDefinition(std::type_index(typeid(T))));
  }

  /// Raises Closing (when someone listens and a view is active); derived managers then close the view.
  virtual void Close();
  /// Closes the active view and runs onClosed one fixed physics step (real time) after it has closed;
  /// at once when nothing is active. Several calls during one close all run, in call order.
  void CloseAndDo(std::function<void()> onClosed);
  /// True when a view is active and its ContentType equals contentType.
  bool CompareActiveContentType(std::string_view contentType) const;

  /// Parameters of the active view, or nullptr.
  const std::shared_ptr<Models::ContentParams>& ActiveParams() const { return _activeParams; }
  /// The active view, or nullptr.
  ContentBase* ActiveView() const { return _activeView.GetLive(); }

  /// Raised with the content type when an open starts.
  engine::Event<const std::string&> Opening;
  /// Raised with the content type when the active view has finished opening.
  engine::Event<const std::string&> Opened;
  /// Raised with the content type when a close is asked for through the manager.
  engine::Event<const std::string&> Closing;
  /// Raised with the content type when the active view has finished closing.
  engine::Event<const std::string&> Closed;
  /// Raised with the content type when the active view changes at an open.
  engine::Event<const std::string&> ActiveViewChanged;

 protected:
  /// Builds the type index from Definitions.
  void Start() override;
  /// Stops listening to the active view.
  void OnDestroy() override;

  /// First half of every open; returns the view made active, or nullptr (logged) for missing
  /// parameters or an unknown content type. Does not check for an active view.
  virtual ContentBase* Initialize(std::shared_ptr<Models::ContentParams> params);
  /// Handler of the active view's Opened.
  virtual void ContentOpened();
  /// Handler of the active view's Closed.
  virtual void ContentClosed(bool isSuccess);

  /// The view defined for contentType in Definitions, or nullptr; logs nothing.
  ContentBase* FindDefinition(std::string_view contentType) const;

  /// "ContentManagerBase" at Info; every operation of this base logs through it.
  ZelkorLog::ZelLog Log{"ContentManagerBase", ZelkorLog::DebugLevels::Info};

 private:
  ContentBase* FindIndexedDefinition(std::type_index type) const;
  void ListenTo(ContentBase& view);
  void StopListeningTo(ContentBase& view);
  void OnClosedForCloseAndDo(const std::string& contentType);

  std::unordered_map<std::type_index, std::string> _typeDictionary;
  std::shared_ptr<Models::ContentParams> _activeParams;
  engine::Weak<ContentBase> _activeView;
  // Follow-ups of CloseAndDo waiting for the active view's close, in call order.
  std::vector<std::function<void()>> _doAfterCloseAction;
  bool _waitingForCloseAndDo = false;
};

}  // namespace ZelkorNavigation
