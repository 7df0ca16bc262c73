/*
 * Resolves content types to views through the "Default" table and relays the active view's reports
 * as manager events. Initialize stores the view and its parameters; ContentOpened, ContentClosed
 * and Close then work from that shared state. CloseAndDo builds on the manager's own Closed event,
 * so its follow-ups depend on ContentClosed being reached. Views looked up by class need Start to
 * have run with the table already filled, while lookups by content type read the table directly.
 */
#include "navigation/ContentManagerBase.h"

#include <cxxabi.h>

#include <cstdlib>

#include "runtime/CoroutineController.h"

namespace ZelkorNavigation {
namespace {

std::string Demangle(const char* mangled) {
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. A nonzero status
  // leaves no readable name, so the raw one is returned.
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

ContentManagerBase::ContentManagerBase() { Variations.Set(std::string(kDefaultVariation), {}); }

ContentManagerBase::~ContentManagerBase() = default;

const ContentDefinitionDictionary& ContentManagerBase::Definitions() const {
  // Returned by reference, so it has to outlive the call; a local table would leave the caller
  // with a dangling reference.
  static const ContentDefinitionDictionary kEmpty;
  const std::string variation(kDefaultVariation);
  if (!Variations.ContainsKey(variation)) {
    Log.Error("Variation " + variation + " definitions does not exist. Fallback to Default.");
    // Without its table the manager knows no view: every open reports an unknown content type.
    return kEmpty;
  }
  return Variations.At(variation);
}

void ContentManagerBase::AddDefinition(std::string_view contentType, ContentBase& content, std::string_view variation) {
  const std::string variationName(variation);
  if (!Variations.ContainsKey(variationName)) {
    Log.Warning("Variation " + variationName + " does not exist. Adding new.");
    Variations.Set(variationName, {});
  }
  // Looked up after the possible Set above, so the variation exists by now, whether old or just
  // created.
  ContentDefinitionDictionary& table = Variations.At(variationName);
  const std::string type(contentType);
  if (table.ContainsKey(type)) {
    Log.Error(type + " alreadys EXISTS in definitions!");
    return;
  }
  table.Set(type, engine::Weak<ContentBase>(&content));
}

ContentBase* ContentManagerBase::FindDefinition(std::string_view contentType) const {
  const ContentDefinitionDictionary& table = Definitions();
  const std::string type(contentType);
  if (!table.ContainsKey(type)) return nullptr;
  return table.At(type).GetLive();
}

// Two steps: class to content type in the index, then content type to view in the table. Only the
// content type is indexed, so a view destroyed after Start gives nullptr here, not a stale
// pointer.
ContentBase* ContentManagerBase::FindIndexedDefinition(std::type_index type) const {
  auto it = _typeDictionary.find(type);
  if (it == _typeDictionary.end()) {
    Log.Error("View class " + Demangle(type.name()) + " is NOT in the type index!");
    return nullptr;
  }
  return FindDefinition(it->second);
}

void ContentManagerBase::Start() {
  for (const auto& [contentType, view] : Definitions().Entries()) {
    ContentBase* content = view.Get();
    // An empty entry is skipped because typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    if (content == nullptr) continue;
    const std::type_index type(typeid(*content));
    // emplace leaves an existing entry untouched and returns it, so the error below can name the
    // content type that holds the class.
    auto [it, added] = _typeDictionary.emplace(type, contentType);
    if (!added) {
      // Each view class serves one content type; the first entry keeps the class.
      Log.Error("View class " + Demangle(type.name()) + " of " + contentType + " already serves " + it->second + "!");
    }
  }
}

void ContentManagerBase::OnDestroy() {
  if (ContentBase* view = _activeView.Get()) StopListeningTo(*view);
  _activeView.Reset();
  _activeParams.reset();
}

bool ContentManagerBase::CompareActiveContentType(std::string_view contentType) const {
  const ContentBase* view = ActiveView();
  return view != nullptr && view->ContentType == contentType;
}

void ContentManagerBase::ListenTo(ContentBase& view) {
  // At most one subscription per event: a view reopened while active (or a
  // replaced one) must not report twice.
  StopListeningTo(view);
  view.Opened.Subscribe(this, &ContentManagerBase::ContentOpened);
  view.Closed.Subscribe(this, &ContentManagerBase::ContentClosed);
}

void ContentManagerBase::StopListeningTo(ContentBase& view) {
  view.Opened.Unsubscribe(this, &ContentManagerBase::ContentOpened);
  view.Closed.Unsubscribe(this, &ContentManagerBase::ContentClosed);
}

ContentBase* ContentManagerBase::Initialize(std::shared_ptr<Models::ContentParams> params) {
  if (params == nullptr) {
    Log.Error("Content Params could NOT be found!");
    return nullptr;
  }
  ContentBase* view = FindDefinition(params->ContentType);
  if (view == nullptr) {
    Log.Error("Content Definition could NOT be found!");
    return nullptr;
  }
  // Copied because params is moved from below, while the name is still needed for
  // ActiveViewChanged.
  const std::string contentType = params->ContentType;
  // Raised before any state changes: handlers of Opening still see the previous active view and
  // parameters, those of ActiveViewChanged the new ones.
  Opening.Raise(contentType);

  // A view that is replaced while active keeps showing, but its later close
  // must not clear the state of the view that replaced it.
  if (ContentBase* previous = _activeView.Get(); previous != nullptr && previous != view) {
    StopListeningTo(*previous);
  }
  _activeParams = std::move(params);
  _activeView = view;
  ActiveViewChanged.Raise(contentType);
  // Subscribed before the view is returned, so the listener is in place when the derived manager
  // asks it to open.
  ListenTo(*view);
  return view;
}

void ContentManagerBase::ContentOpened() {
  ContentBase* view = _activeView.Get();
  if (view == nullptr) {
    Log.Error("ActiveView is NULL!");
    return;
  }
  // One report per open: the subscription ends here and ListenTo renews it at the next Initialize.
  // Closed stays subscribed.
  view->Opened.Unsubscribe(this, &ContentManagerBase::ContentOpened);
  const std::string contentType = _activeParams != nullptr ? _activeParams->ContentType : view->ContentType;
  Opened.Raise(contentType);
  Log.Info("Content Opened: " + contentType);
}

void ContentManagerBase::ContentClosed(bool /*isSuccess*/) {
  ContentBase* view = _activeView.Get();
  if (view == nullptr) {
    Log.Error("ActiveView is NULL!");
    return;
  }
  // Taken before the resets, since handlers of Closed need the name after the view is no longer
  // active.
  const std::string contentType = view->ContentType;
  // Both subscriptions go: a view that closed before it reported its opening
  // (panels never report it) would otherwise stay subscribed to Opened and
  // report twice after its next open.
  StopListeningTo(*view);
  _activeView.Reset();
  _activeParams.reset();
  // Raised last, when the manager is already idle, so a handler may open the next view without
  // this method clearing it afterwards.
  Closed.Raise(contentType);
}

void ContentManagerBase::Close() {
  if (Closing.Empty()) return;
  if (ContentBase* view = ActiveView()) {
    const std::string contentType = view->ContentType;
    Closing.Raise(contentType);
  }
}

void ContentManagerBase::CloseAndDo(std::function<void()> onClosed) {
  if (ActiveView() == nullptr) {
    if (onClosed) onClosed();
    return;
  }
  // With a view active, an empty onClosed adds nothing to the list but still closes the view.
  if (onClosed) _doAfterCloseAction.push_back(std::move(onClosed));
  // One subscription serves the whole list. If A and B are passed during the same close, the first
  // call subscribes, the second only appends, and a single Closed runs A, then B.
  if (!_waitingForCloseAndDo) {
    _waitingForCloseAndDo = true;
    Closed.Subscribe(this, &ContentManagerBase::OnClosedForCloseAndDo);
  }
  // Comes after the subscription, because a close that finishes inside this call would otherwise
  // raise Closed unheard and leave the actions waiting.
  Close();
}

void ContentManagerBase::OnClosedForCloseAndDo(const std::string& /*contentType*/) {
  Closed.Unsubscribe(this, &ContentManagerBase::OnClosedForCloseAndDo);
  _waitingForCloseAndDo = false;
  std::vector<std::function<void()>> actions = std::move(_doAfterCloseAction);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. With the flag
  // reset too, a CloseAndDo made by one of the actions starts a fresh round.
  _doAfterCloseAction.clear();
  engine::Weak<ContentManagerBase> self(this);
  ZelkorCoroutine::CoroutineController::DoAfterFixedUpdate(
      [self, actions = std::move(actions)] {
        // The follow-ups belong to this manager's close; they die with the manager.
        if (self.GetLive() == nullptr) return;
        for (const auto& action : actions) action();
      },
      std::nullopt, true);
}

}  // namespace ZelkorNavigation
