/*
 * Converts JSON values to C++ field values, with one reader specialisation per kind of type,
 * chosen at compile time. Each reader checks the JSON kind before converting and throws FieldError
 * on a mismatch, so a value is never silently coerced from, say, a string to a number. Composite
 * readers build on simpler ones: vectors share one number-array helper, rotations go through the
 * Vector3 reader, and lists call the reader of their element type.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/math.h"

namespace engine {

// A field value that does not fit its field; the template loader adds file, node and field.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON -> field value. Specialise for a type of your own to use it with
// ComponentTypeBuilder::Field.
template <class T, class Enable = void>
struct FieldReader;

// Only JSON true and false pass; 0 and 1 are rejected.
template <>
struct FieldReader<bool> {
    static bool Read(const nlohmann::json& j) {
        if (!j.is_boolean())
            throw FieldError("expected true or false");
        return j.get<bool>();
    }
};

template <class T>
struct FieldReader<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T Read(const nlohmann::json& j) {
        if (!j.is_number())
            throw FieldError("expected an integer");
        // The checks run on a double, so 3.0 is accepted as 3 while 3.5 is refused. The range test
        // comes before the cast: for an 8-bit unsigned field, both 300 and -1 are refused rather
        // than wrapped.
        double d = j.get<double>();
        if (std::floor(d) != d)
            throw FieldError("expected an integer");
        if (d < static_cast<double>(std::numeric_limits<T>::lowest()) ||
            d > static_cast<double>(std::numeric_limits<T>::max())) {
            throw FieldError("integer out of range");
        }
        // Converts from the stored integer instead of d, because a double cannot hold every
        // integer above 2^53. The unsigned branch covers values beyond the signed 64-bit maximum.
        return j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>())
                                      : static_cast<T>(j.get<std::int64_t>());
    }
};

template <class T>
struct FieldReader<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    // Integers are accepted too, so an asset may write 2 for 2.0.
    static T Read(const nlohmann::json& j) {
        if (!j.is_number())
            throw FieldError("expected a number");
        return static_cast<T>(j.get<double>());
    }
};

template <>
struct FieldReader<std::string> {
    static std::string Read(const nlohmann::json& j) {
        if (!j.is_string())
            throw FieldError("expected a string");
        return j.get<std::string>();
    }
};

namespace detail {
// `count` numbers; with `optionalLast`, one fewer is accepted and the last reads as 1.
inline void ReadNumbers(const nlohmann::json& j, float* out, std::size_t count, bool optionalLast) {
    bool sizeOk = j.is_array() && (j.size() == count || (optionalLast && j.size() == count - 1));
    if (!sizeOk) {
        throw FieldError(optionalLast
                             ? "expected an array of " + std::to_string(count - 1) + " or " +
                                   std::to_string(count) + " numbers"
                             : "expected an array of " + std::to_string(count) + " numbers");
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Reached only when the optional last number is absent: with count 4 and [1, 0, 0], index
        // 3 equals the size and is filled with 1.
        if (i == j.size()) {
            out[i] = 1.0f;
            continue;
        }
        if (!j[i].is_number())
            throw FieldError("expected numbers in the array");
        out[i] = j[i].get<float>();
    }
}
}  // namespace detail

template <>
struct FieldReader<Vector2> {
    // The helper writes consecutive floats starting at x, so the vector's members must lie next to
    // each other in array order.
    static Vector2 Read(const nlohmann::json& j) {
        Vector2 v;
        detail::ReadNumbers(j, &v.x, 2, false);
        return v;
    }
};

template <>
struct FieldReader<Vector3> {
    static Vector3 Read(const nlohmann::json& j) {
        Vector3 v;
        detail::ReadNumbers(j, &v.x, 3, false);
        return v;
    }
};

// Colours and 4-vectors: [r, g, b] or [r, g, b, a] (a missing alpha is 1).
template <>
struct FieldReader<Vector4> {
    static Vector4 Read(const nlohmann::json& j) {
        Vector4 v;
        detail::ReadNumbers(j, &v.x, 4, true);
        return v;
    }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldReader<Quaternion> {
    static Quaternion Read(const nlohmann::json& j) {
        return quat::Euler(FieldReader<Vector3>::Read(j));
    }
};

// Works for any element type that has a reader, including nested lists.
template <class T>
struct FieldReader<std::vector<T>> {
    static std::vector<T> Read(const nlohmann::json& j) {
        if (!j.is_array())
            throw FieldError("expected an array");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                out.push_back(FieldReader<T>::Read(j[i]));
            } catch (const FieldError& e) {
                // Prefixes the index as the error passes up, so a bad value in a nested list reads
                // like "item 1: item 0: expected a number".
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
        return out;
    }
};

}  // namespace engine
