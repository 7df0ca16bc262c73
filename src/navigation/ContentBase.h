#pragma once
// Base of every view: a component on an interface object that shows one
// content type. A view is an inactive object between uses; an open
// activates it and a close deactivates it, and the same view object serves
// every open of its content type.
//
// Reporting: a view raises Opened when it has finished opening (then calls
// the open callback) and Closed when it has finished closing (then calls the
// close callback). Its manager listens to both, so the manager's own events
// and state come first and the caller's callback second. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "navigation/Models/ContentParams.h"

namespace ZelkorNavigation {

class ContentBase : public engine::Component {
 public:
  /// The content type of the last open (copied from its parameters).
  std::string ContentType;
  /// The open callback of the last open.
  Models::ContentParams::OpenAction OpenCallback;
  /// The close callback of the last open.
  Models::ContentParams::CloseAction CloseCallback;

  /// Raised when the view's object has been activated.
  engine::Event<> Opening;
  /// Raised when the view has finished opening.
  engine::Event<> Opened;
  /// Raised with the view's result when it has finished closing.
  engine::Event<bool> Closed;

  /// The parameters of the last open (written only by the view).
  const std::shared_ptr<Models::ContentParams>& Params() const { return _params; }

  /// Initializes the view with params, then activates it.
  virtual void Open(std::shared_ptr<Models::ContentParams> params);
  /// Deactivates the view's object.
  virtual void Close();
  /// Reports the end of the opening: raises Opened, then calls OpenCallback.
  virtual void OnOpened();
  /// Reports the end of the closing: raises Closed(IsSuccess), then calls CloseCallback(IsSuccess).
  virtual void OnClosed();

 protected:
  /// Stores params and copies their content type and callbacks into the view.
  void Initialize(std::shared_ptr<Models::ContentParams> params);
  /// Activates the view's object, then raises Opening.
  void InternalActivateContent();
  /// Raises Opening.
  void OnOpening();

  /// The result the view reports when it closes; false unless the view sets it.
  bool IsSuccess = false;

 private:
  std::shared_ptr<Models::ContentParams> _params;
};

}  // namespace ZelkorNavigation
