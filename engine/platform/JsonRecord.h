// Lists a plain record's stored members, for the JSON serializer (engine/platform/JsonSerializer.h)
// and the scene-file reader, without the JSON library: headers that declare a record include only
// this, and the few files that write or read the text include the serializer.
//
//   struct GameRecord { int level = 0; int cash = 0; bool sfx = true; bool vibration = true; };
//   PELMORA_JSON_RECORD(GameRecord, level, cash, sfx, vibration)
#pragma once

#include <tuple>

namespace pelmora {

namespace engine::json {

/// One described member: its JSON name and a pointer to it.
template <typename Record, typename Member>
struct Field {
  /// The member's key in the JSON text.
  const char* name;
  /// The member it stands for.
  Member Record::*member;
};

/// The Field for `member`, written under `name`.
template <typename Record, typename Member>
constexpr Field<Record, Member> field(const char* name, Member Record::*member) {
  return {name, member};
}

/// A record is a type for which PELMORA_JSON_RECORD (or a hand-written pelmoraJsonFields found
/// by argument-dependent lookup) lists the fields.
template <typename T>
concept Record = requires {
  pelmoraJsonFields(static_cast<const T*>(nullptr));
};

}  // namespace engine::json

// Field-list machinery: PELMORA_JSON_RECORD(Type, a, b, c) expands to one function returning a
// tuple of (name, member pointer) pairs, found by argument-dependent lookup.
#define PELMORA_JSON_PARENS ()
#define PELMORA_JSON_EXPAND(...) PELMORA_JSON_EXPAND4(PELMORA_JSON_EXPAND4(PELMORA_JSON_EXPAND4(__VA_ARGS__)))
#define PELMORA_JSON_EXPAND4(...) \
  PELMORA_JSON_EXPAND3(PELMORA_JSON_EXPAND3(PELMORA_JSON_EXPAND3(__VA_ARGS__)))
#define PELMORA_JSON_EXPAND3(...) \
  PELMORA_JSON_EXPAND2(PELMORA_JSON_EXPAND2(PELMORA_JSON_EXPAND2(__VA_ARGS__)))
#define PELMORA_JSON_EXPAND2(...) \
  PELMORA_JSON_EXPAND1(PELMORA_JSON_EXPAND1(PELMORA_JSON_EXPAND1(__VA_ARGS__)))
#define PELMORA_JSON_EXPAND1(...) __VA_ARGS__
#define PELMORA_JSON_FOR_EACH(Type, ...) \
  __VA_OPT__(PELMORA_JSON_EXPAND(PELMORA_JSON_FOR_EACH_HELPER(Type, __VA_ARGS__)))
#define PELMORA_JSON_FOR_EACH_HELPER(Type, member, ...)                       \
  , ::std::make_tuple(::pelmora::engine::json::field(#member, &Type::member)) \
        __VA_OPT__(PELMORA_JSON_FOR_EACH_AGAIN PELMORA_JSON_PARENS(Type, __VA_ARGS__))
#define PELMORA_JSON_FOR_EACH_AGAIN() PELMORA_JSON_FOR_EACH_HELPER

/// Lists a record's serialised members, in the order they are written. Place it at namespace
/// scope in the record's namespace (for a nested record, in the enclosing class's namespace).
#define PELMORA_JSON_RECORD(Type, ...)                                                  \
  [[maybe_unused]] inline auto pelmoraJsonFields(const Type*) {                         \
    return ::std::tuple_cat(::std::tuple<>() PELMORA_JSON_FOR_EACH(Type, __VA_ARGS__)); \
  }

}  // namespace pelmora
