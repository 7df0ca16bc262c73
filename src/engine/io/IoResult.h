#pragma once
// The storage and settings code returns the engine's general result type.

#include "engine/core/Result.h"

namespace engine {

/// What went wrong in a storage or settings operation.
using IoError = Error;
/// A value of type T or an IoError.
template <class T>
using IoResult = Result<T>;

}  // namespace engine
