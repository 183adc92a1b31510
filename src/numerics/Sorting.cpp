/*
 * Sorts vectors in place, alone or with a companion that follows each move, and turns sorted
 * values into midranks. Both sorts share one quicksort template, whose companion type either does
 * nothing or mirrors the moves in a second vector. Ranking expects input already sorted, because
 * it finds ties by comparing neighbours.
 */
#include "numerics/Sorting.h"

#include <array>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {
namespace {

constexpr long kInsertionLimit = 7;
// Two entries per pending piece make room for 32 pieces. The piece worked on next is at most half
// of its parent, so the depth grows only with the logarithm of n.
constexpr int kStackSize = 64;

// A no-op companion for the single-array sort.
struct NoCompanion {
    void swap(long, long) {}
    double get(long) const { return 0.0; }
    void set(long, double) {}
};

struct Companion {
    NumVector<double>& b;
    void swap(long i, long j) { std::swap(b[i], b[j]); }
    double get(long i) const { return b[i]; }
    void set(long i, double v) { b[i] = v; }
};

template <typename Other>
void quicksort(NumVector<double>& arr, long n, Other other, const char* stackText) {
    std::array<long, kStackSize> stack{};
    int top = -1;
    long l = 0, ir = n - 1;
    auto exchange = [&](long i, long j) {
        std::swap(arr[i], arr[j]);
        other.swap(i, j);
    };
    for (;;) {
        if (ir - l < kInsertionLimit) {
            for (long j = l + 1; j <= ir; ++j) {
                const double a = arr[j];
                const double b = other.get(j);
                long i = j - 1;
                for (; i >= l; --i) {
                    if (!sortsBefore(a, arr[i])) break;
                    arr[i + 1] = arr[i];
                    other.set(i + 1, other.get(i));
                }
                arr[i + 1] = a;
                other.set(i + 1, b);
            }
            if (top < 0) return;
            ir = stack[top--];
            l = stack[top--];
        } else {
            // Orders the first, middle and last elements and leaves their median at l + 1: values
            // 9, 1, 5 at l, l + 1 and ir become 1, 5, 9.
            const long k = (l + ir) >> 1;
            exchange(k, l + 1);
            if (sortsBefore(arr[ir], arr[l])) exchange(l, ir);
            if (sortsBefore(arr[ir], arr[l + 1])) exchange(l + 1, ir);
            if (sortsBefore(arr[l + 1], arr[l])) exchange(l, l + 1);
            long i = l + 1, j = ir;
            const double a = arr[l + 1];
            const double b = other.get(l + 1);
            for (;;) {
                // Neither scan needs a bounds test: arr[ir] stops the upward one and the pivot at
                // l + 1 the downward one.
                do ++i;
                while (sortsBefore(arr[i], a));
                do --j;
                while (sortsBefore(a, arr[j]));
                if (j < i) break;
                exchange(i, j);
            }
            arr[l + 1] = arr[j];
            arr[j] = a;
            other.set(l + 1, other.get(j));
            other.set(j, b);
            top += 2;
            if (top >= kStackSize) numericsFail(stackText);
            if (ir - i + 1 >= j - l) {
                stack[top] = ir;
                stack[top - 1] = i;
                ir = j - 1;
            } else {
                stack[top] = j - 1;
                stack[top - 1] = l;
                l = i;
            }
        }
    }
}

}  // namespace

void sort(NumVector<double>& arr, long m) {
    long n = arr.count();
    if (m > 0 && m < n) n = m;
    if (n < 2) return;
    quicksort(arr, n, NoCompanion{}, messages::kNstackSort);
}

// The length comes from arr alone, so brr must hold at least as many elements.
void sort2(NumVector<double>& arr, NumVector<double>& brr) {
    const long n = arr.count();
    if (n < 2) return;
    quicksort(arr, n, Companion{brr}, messages::kNstackSort2);
}

// Here j is a 1-based position. For 2, 5, 5, 9 the ranks are 1, 2.5, 2.5, 4, and s is 2^3 - 2 = 6.
void crank(NumVector<double>& w, double& s) {
    const long n = w.count();
    long j = 1;
    s = 0.0;
    while (j < n) {
        if (w[j] != w[j - 1]) {
            w[j - 1] = static_cast<double>(j);
            ++j;
        } else {
            long jt = j + 1;
            while (jt <= n && w[jt - 1] == w[j - 1]) ++jt;
            const double rank = 0.5 * static_cast<double>(j + jt - 1);
            for (long ji = j; ji <= jt - 1; ++ji) w[ji - 1] = rank;
            const double t = static_cast<double>(jt - j);
            s += t * t * t - t;
            j = jt;
        }
    }
    // A last element outside any tie is ranked here; a run reaching the end leaves j at n + 1
    // instead.
    if (j == n) w[n - 1] = static_cast<double>(n);
}

}  // namespace norvatek
