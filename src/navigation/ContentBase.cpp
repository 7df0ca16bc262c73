/*
 * Holds the common open and close steps of a view: the parameters are stored before the object is
 * activated, and the end of an opening or closing is reported separately, event before callback.
 */
#include "navigation/ContentBase.h"

#include "engine/core/GameObject.h"

namespace ZelkorNavigation {

void ContentBase::Initialize(std::shared_ptr<Models::ContentParams> params) {
  _params = std::move(params);
  // Null parameters leave the callbacks and content type of the previous open in place.
  if (_params == nullptr) return;
  OpenCallback = _params->OpenCallback;
  CloseCallback = _params->CloseCallback;
  ContentType = _params->ContentType;
}

void ContentBase::InternalActivateContent() {
  GetGameObject().SetActive(true);
  OnOpening();
}

void ContentBase::Open(std::shared_ptr<Models::ContentParams> params) {
  Initialize(std::move(params));
  InternalActivateContent();
}

void ContentBase::Close() { GetGameObject().SetActive(false); }

void ContentBase::OnOpening() { Opening.Raise(); }

void ContentBase::OnOpened() {
  Opened.Raise();
  // A copy: the callback may reopen this view, which replaces OpenCallback while it runs.
  const Models::ContentParams::OpenAction callback = OpenCallback;
  if (callback) callback();
}

void ContentBase::OnClosed() {
  // Read once, so that event and callback get the same result even if a listener changes it.
  const bool isSuccess = IsSuccess;
  Closed.Raise(isSuccess);
  const Models::ContentParams::CloseAction callback = CloseCallback;
  if (callback) callback(isSuccess);
}

}  // namespace ZelkorNavigation
