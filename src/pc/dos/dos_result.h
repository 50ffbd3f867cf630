// The result of a typed kernel operation: a value, or the DOS error that int 21h reports.
#pragma once

#include <optional>
#include <utility>

#include "pc/interface/dos_errors.h"

namespace pc {

template <class T>
class [[nodiscard]] DosResult {
 public:
  DosResult(T value) : value_(std::move(value)) {}
  DosResult(DosError error) : error_(error) {}

  bool ok() const { return error_ == DosError::None; }
  DosError error() const { return error_; }

  // Only valid when ok().
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  DosError error_ = DosError::None;
};

template <>
class [[nodiscard]] DosResult<void> {
 public:
  DosResult() = default;
  DosResult(DosError error) : error_(error) {}

  bool ok() const { return error_ == DosError::None; }
  DosError error() const { return error_; }

 private:
  DosError error_ = DosError::None;
};

using DosStatus = DosResult<void>;

}  // namespace pc
