// The kinds of failure the engine and the library raise. Each carries its message verbatim.
#pragma once

#include <stdexcept>
#include <string>

namespace pelmora {

namespace engine {

/// Base of every error the engine and the library throw on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Text that does not have the expected syntax (a number cell, a JSON record).
class FormatError : public Error {
 public:
  using Error::Error;
};

/// A value too large or too small for its target type.
class OverflowError : public Error {
 public:
  using Error::Error;
};

/// An argument that is not acceptable (other than out of range).
class ArgumentError : public Error {
 public:
  using Error::Error;
};

/// An argument outside its allowed range.
class ArgumentOutOfRangeError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

/// A lookup by key that found nothing.
class KeyNotFoundError : public Error {
 public:
  using Error::Error;
};

/// A conversion between types that cannot be made.
class InvalidCastError : public Error {
 public:
  using Error::Error;
};

/// Use of an engine object through a reference that is empty or whose object was destroyed.
class MissingReferenceError : public Error {
 public:
  using Error::Error;
};

/// A scene, template or asset file that cannot be read; the message names file and JSON path.
class AssetError : public Error {
 public:
  using Error::Error;
};

}  // namespace engine

}  // namespace pelmora
