/*
 * Fixed-size arrays of one, two or three dimensions whose indexes run over compile-time bounds
 * Lo..Hi, each stored flat in a std::array with the first index varying fastest. Every element
 * access checks all indexes and throws std::out_of_range outside the bounds. data() exposes the
 * flat storage so a whole block can be read or written at once.
 */
#pragma once
// Fixed arrays indexed from a chosen lower bound, laid out as the record files store them:
// in arrays with two or three indexes the first index varies fastest.
#include <array>
#include <cstddef>
#include <stdexcept>

namespace kestrova::events {

// Example: Vec<int, 1, 4> holds 4 elements; v[1] is a[0], and v[0] throws.
template <class T, int Lo, int Hi>
struct Vec {
    static constexpr int lo = Lo, hi = Hi, size = Hi - Lo + 1;
    // Value-initialised, so arithmetic elements start at zero.
    std::array<T, size> a{};
    T& operator[](int i) { return a[index(i)]; }
    const T& operator[](int i) const { return a[index(i)]; }
    static size_t index(int i) {
        if (i < Lo || i > Hi) throw std::out_of_range("index out of range");
        return static_cast<size_t>(i - Lo);
    }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }
    void fill(const T& v) { a.fill(v); }
    // Two arrays are equal exactly when their flat storage matches element by element.
    bool operator==(const Vec&) const = default;
};

template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
struct Grid {
    static constexpr int n1 = Hi1 - Lo1 + 1, n2 = Hi2 - Lo2 + 1, size = n1 * n2;
    std::array<T, size> a{};
    T& operator()(int i, int j) { return a[index(i, j)]; }
    const T& operator()(int i, int j) const { return a[index(i, j)]; }
    static size_t index(int i, int j) {
        if (i < Lo1 || i > Hi1 || j < Lo2 || j > Hi2) throw std::out_of_range("index out of range");
        // Example: for Grid<T, 1, 3, 1, 2>, n1 is 3, and (2, 2) maps to (2-1) + 3*(2-1) = 4.
        return static_cast<size_t>((i - Lo1) + n1 * (j - Lo2));
    }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }
    void fill(const T& v) { a.fill(v); }
    bool operator==(const Grid&) const = default;
};

template <class T, int Lo1, int Hi1, int Lo2, int Hi2, int Lo3, int Hi3>
struct Cube {
    static constexpr int n1 = Hi1 - Lo1 + 1, n2 = Hi2 - Lo2 + 1, n3 = Hi3 - Lo3 + 1, size = n1 * n2 * n3;
    std::array<T, size> a{};
    T& operator()(int i, int j, int k) { return a[index(i, j, k)]; }
    const T& operator()(int i, int j, int k) const { return a[index(i, j, k)]; }
    static size_t index(int i, int j, int k) {
        if (i < Lo1 || i > Hi1 || j < Lo2 || j > Hi2 || k < Lo3 || k > Hi3)
            throw std::out_of_range("index out of range");
        // Example: with bounds 0..1, 0..2, 0..3, n1 is 2 and n2 is 3, so (1, 2, 3) maps to 1 +
        // 2*(2 + 3*3) = 23, the last of 24 elements.
        return static_cast<size_t>((i - Lo1) + n1 * ((j - Lo2) + n2 * (k - Lo3)));
    }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }
    void fill(const T& v) { a.fill(v); }
    bool operator==(const Cube&) const = default;
};

}  // namespace kestrova::events
