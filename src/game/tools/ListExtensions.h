#pragma once
// Random picks from lists, and identity search.
//
// The random source is a parameter so callers choose it (the game's seeded
// engine::Random, a test's fixed sequence). It is either a callable
// int(int minInclusive, int maxExclusive), such as
//   [&random](int lo, int hi) { return random.Range(lo, hi); }
// or a standard uniform random bit generator such as std::mt19937.
//
// The list is any random-access sized range held by the caller (std::vector,
// std::array, std::span); elements are returned by reference into it.

#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <ranges>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Game::Scripts::Tools::ListExtensions {

/// Tries with a predicate before one final untested draw.
inline constexpr int MaxPredicateTries = 100;

/// A callable giving a uniform integer in [minInclusive, maxExclusive).
template <class R>
concept RandomIndexSource = requires(R& random, int minInclusive, int maxExclusive) {
  { random(minInclusive, maxExclusive) } -> std::convertible_to<int>;
};

/// A list GetRandomElement can draw from.
template <class L>
concept RandomAccessList = std::ranges::random_access_range<L> && std::ranges::sized_range<L>;

namespace detail {

template <RandomAccessList List, RandomIndexSource Random>
std::ranges::range_reference_t<List> Draw(List& list, int count, Random& random) {
  const int index = static_cast<int>(random(0, count));
  if (index < 0 || index >= count) {
    throw std::out_of_range("GetRandomElement: the random source gave an index outside [0, count)");
  }
  return std::ranges::begin(list)[index];
}

template <RandomAccessList List>
int CountOf(List& list) {
  const auto size = std::ranges::size(list);
  if (size == 0) throw std::out_of_range("GetRandomElement: the list is empty");
  return size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(size);
}

template <class Generator>
auto IndexSourceOf(Generator& generator) {
  return [&generator](int minInclusive, int maxExclusive) {
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator);
  };
}

// Raw and smart pointers are compared by the object they point to.
template <class T>
concept PointerLike = std::is_pointer_v<T> || requires(const T& p) { p.operator->(); };

template <class T>
const void* IdentityOf(const T& value) {
  if constexpr (PointerLike<T>) {
    return static_cast<const void*>(std::to_address(value));
  } else {
    return static_cast<const void*>(std::addressof(value));
  }
}

}  // namespace detail

/// A uniformly drawn element. Throws std::out_of_range for an empty list.
template <RandomAccessList List, RandomIndexSource Random>
std::ranges::range_reference_t<List> GetRandomElement(List& list, Random&& random) {
  return detail::Draw(list, detail::CountOf(list), random);
}

/// The first of up to MaxPredicateTries uniform draws that satisfies predicate; when none does,
/// one more uniform draw, returned without testing, so an unsatisfiable predicate still gives an
/// element. Throws std::out_of_range for an empty list.
template <RandomAccessList List, class Predicate, RandomIndexSource Random>
  requires std::predicate<Predicate&, std::ranges::range_reference_t<List>>
std::ranges::range_reference_t<List> GetRandomElement(List& list, Predicate&& predicate, Random&& random) {
  const int count = detail::CountOf(list);
  for (int attempt = 0; attempt < MaxPredicateTries; ++attempt) {
    auto&& element = detail::Draw(list, count, random);
    if (std::invoke(predicate, element)) return std::forward<decltype(element)>(element);
  }
  return detail::Draw(list, count, random);
}

/// GetRandomElement with a standard random bit generator as the source.
template <RandomAccessList List, std::uniform_random_bit_generator Generator>
std::ranges::range_reference_t<List> GetRandomElement(List& list, Generator& generator) {
  return GetRandomElement(list, detail::IndexSourceOf(generator));
}

/// GetRandomElement with a predicate and a standard random bit generator as the source.
template <RandomAccessList List, class Predicate, std::uniform_random_bit_generator Generator>
  requires std::predicate<Predicate&, std::ranges::range_reference_t<List>>
std::ranges::range_reference_t<List> GetRandomElement(List& list, Predicate&& predicate, Generator& generator) {
  return GetRandomElement(list, predicate, detail::IndexSourceOf(generator));
}

/// Index of the first element that is the same object as item, or -1. Elements that are raw or
/// smart pointers are the same when they point to the same object; other elements only when
/// item is a reference to that very element (equal values elsewhere do not count).
template <std::ranges::random_access_range List, class T>
int IndexOf(const List& list, const T& item) {
  const void* const wanted = detail::IdentityOf(item);
  int index = 0;
  for (const auto& element : list) {
    if (detail::IdentityOf(element) == wanted) return index;
    ++index;
  }
  return -1;
}

}  // namespace Game::Scripts::Tools::ListExtensions
