#pragma once
// Base of every set of opening parameters. Parameters are shared objects:
// the caller, a manager's waiting line, the manager and the view all refer to
// the same instance (std::shared_ptr), so a change one of them makes (the
// popup manager turning a request into a stacked one) is seen by all, and a
// popup restored later reopens with the very parameters and callbacks of its
// earlier open. Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace ZelkorNavigation::Models {

class ContentParams {
 public:
  /// Called once the view has finished opening.
  using OpenAction = std::function<void()>;
  /// Called once the view has finished closing, with the result the view reports.
  using CloseAction = std::function<void(bool isSuccess)>;

  /// Parameters with an empty content type.
  ContentParams() = default;
  /// Parameters for the view registered under contentType (compared exactly, case-sensitively).
  explicit ContentParams(std::string_view contentType) : ContentType(contentType) {}
  virtual ~ContentParams() = default;
  ContentParams(const ContentParams&) = default;
  ContentParams& operator=(const ContentParams&) = default;
  ContentParams(ContentParams&&) = default;
  ContentParams& operator=(ContentParams&&) = default;

  /// The content type naming the view in a manager's definition table.
  std::string ContentType;
  /// Optional; invoked after the view and its manager have reported the open.
  OpenAction OpenCallback;
  /// Optional; invoked after the view and its manager have reported the close.
  CloseAction CloseCallback;

  /// The default text form: the namespace-qualified name of the run-time class.
  std::string ToString() const;
};

}  // namespace ZelkorNavigation::Models
