#pragma once

#include <optional>

namespace korvex {

// The one rule of every record's copyWith: a change that was given replaces the field, one that
// was not keeps it.
template <class T>
void assignIfSet(T& field, const std::optional<T>& change) {
    if (change) field = *change;
}

template <class T>
void assignIfSet(std::optional<T>& field, const std::optional<T>& change) {
    if (change) field = change;
}

}  // namespace korvex
