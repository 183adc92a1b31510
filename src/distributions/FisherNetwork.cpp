#include "distributions/FisherNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "distributions/Messages.h"
#include "numerics/ExactTestRoutines.h"
#include "platform/StatusLine.h"

namespace norvatek {
namespace {

// Past-path values closer than this are merged; the observed length gets it as slack, so that tables
// as probable as the observed one count.
constexpr double kTolerance = 3.45254e-7;
constexpr std::int64_t kEmpty = -9999;
constexpr std::int64_t kKeyLimit = 2147483647;
// Units per node key: the key, its tree entry, 30 past values (a double and three integers each), the
// cached bounds.
constexpr long kUnitsPerKey = 318;
constexpr long kValuesPerKey = 30;

void appendMessage(std::string& message, const char* text) {
    message += text;
    message += '\n';
}

// Log factorials log(0!) .. log(n!), two at a time: odd i adds log i, even i uses
// log(i!) = log((i-1)!) + log 2 + log((i/2)!) - log((i/2 - 1)!).
std::vector<double> logFactorials(long n) {
    std::vector<double> fact(static_cast<std::size_t>(std::max(n, 2L)) + 1, 0.0);
    fact[2] = 0.6931471805599453;
    for (long i = 3; i <= n; i += 2) {
        fact[i] = fact[i - 1] + std::log(static_cast<double>(i));
        if (i + 1 <= n) fact[i + 1] = fact[i] + fact[2] + fact[(i + 1) / 2] - fact[(i + 1) / 2 - 1];
    }
    return fact;
}

// Path-length bounds of the completions of one node: the remaining totals r (sorted ascending) of the
// smaller dimension against the remaining stage totals c. Lengths are sums over stages of
// log(c_j! / prod_i x_ij!); larger means more probable.
class PathBounds {
public:
    PathBounds(const std::vector<double>& fact, long rows, long stages)
        : m_fact(fact), m_x(rows * stages), m_rows(rows) {
        m_log.resize(fact.size());
        for (std::size_t i = 1; i < fact.size(); ++i) m_log[i] = std::log(static_cast<double>(i));
        m_dist.resize(rows + stages);
        m_pred.resize(rows + stages);
    }

    // The smallest sum of log x_ij! over the tables with these margins (the most probable completion):
    // a rounded proportional start, then cancelling every cycle of unit moves that lowers the sum.
    double smallestLogFactorialSum(const std::int64_t* r, const std::int64_t* c, long C) {
        const long R = m_rows;
        m_columns = C;
        std::int64_t n = 0;
        for (long j = 0; j < C; ++j) n += c[j];
        std::vector<std::int64_t>& rowLeft = m_rowLeft;
        std::vector<std::int64_t>& colLeft = m_colLeft;
        rowLeft.assign(r, r + R);
        colLeft.assign(c, c + C);
        for (long i = 0; i < R; ++i)
            for (long j = 0; j < C; ++j) {
                const std::int64_t v = n > 0 ? r[i] * c[j] / n : 0;
                x(i, j) = v;
                rowLeft[i] -= v;
                colLeft[j] -= v;
            }
        for (long i = 0, j = 0; i < R && j < C;) {
            const std::int64_t v = std::min(rowLeft[i], colLeft[j]);
            x(i, j) += v;
            rowLeft[i] -= v;
            colLeft[j] -= v;
            if (rowLeft[i] == 0) ++i;
            if (j < C && colLeft[j] == 0) ++j;
        }
        while (cancelOneCycle(R, C)) {
        }
        double sum = 0.0;
        for (long i = 0; i < R; ++i)
            for (long j = 0; j < C; ++j) sum += m_fact[x(i, j)];
        return sum;
    }

    // Both extremes of the sum of log x_ij! over the tables with two columns: every split of the smaller
    // column total over the rows (the other column takes the rest).
    void twoColumnExtremes(const std::int64_t* r, const std::int64_t* c, double& smallest, double& largest) {
        const std::int64_t amount = std::min(c[0], c[1]);
        smallest = std::numeric_limits<double>::infinity();
        largest = -smallest;
        m_capacityAfter.assign(m_rows + 1, 0);
        for (long i = m_rows - 1; i >= 0; --i) m_capacityAfter[i] = m_capacityAfter[i + 1] + r[i];
        split(r, 0, amount, 0.0, smallest, largest);
    }

    // An upper bound on the largest sum of log x_ij! (the least probable completion): the smaller of the
    // two relaxations that keep only the column totals or only the row totals; each is filled largest
    // capacity first, which concentrates the counts as far as the kept totals allow.
    double largestLogFactorialSumBound(const std::int64_t* r, const std::int64_t* c, long C) const {
        return std::min(concentrated(c, C, r, m_rows), concentrated(r, m_rows, c, C));
    }

private:
    std::int64_t& x(long i, long j) { return m_x[i * m_columns + j]; }

    void split(const std::int64_t* r, long i, std::int64_t left, double sum, double& smallest,
               double& largest) {
        if (i == m_rows - 1) {
            if (left > r[i]) return;
            const double total = sum + m_fact[left] + m_fact[r[i] - left];
            smallest = std::min(smallest, total);
            largest = std::max(largest, total);
            return;
        }
        const std::int64_t least = std::max<std::int64_t>(0, left - m_capacityAfter[i + 1]);
        const std::int64_t most = std::min(left, r[i]);
        for (std::int64_t v = least; v <= most; ++v)
            split(r, i + 1, left - v, sum + m_fact[v] + m_fact[r[i] - v], smallest, largest);
    }

    // Sum over the amounts of log(placed!) when each amount is poured into the capacities, largest first.
    double concentrated(const std::int64_t* amounts, long count, const std::int64_t* capacities,
                        long capacityCount) const {
        std::vector<std::int64_t>& caps = m_sortedCaps;
        caps.assign(capacities, capacities + capacityCount);
        std::sort(caps.begin(), caps.end(), std::greater<>());
        double sum = 0.0;
        for (long a = 0; a < count; ++a) {
            std::int64_t left = amounts[a];
            for (std::size_t k = 0; k < caps.size() && left > 0; ++k) {
                const std::int64_t placed = std::min(left, caps[k]);
                sum += m_fact[placed];
                left -= placed;
            }
        }
        return sum;
    }

    // Bellman-Ford on the residual graph (row -> column: one more in the cell, cost log(x + 1); column ->
    // row: one less, cost -log x); applies one negative cycle if there is one.
    bool cancelOneCycle(long R, long C) {
        const long V = R + C;
        std::fill(m_dist.begin(), m_dist.begin() + V, 0.0);
        std::fill(m_pred.begin(), m_pred.begin() + V, -1L);
        long updated = -1;
        for (long pass = 0; pass < V; ++pass) {
            updated = -1;
            for (long i = 0; i < R; ++i)
                for (long j = 0; j < C; ++j) {
                    const std::int64_t v = x(i, j);
                    const double up = m_log[v + 1];
                    if (m_dist[i] + up < m_dist[R + j] - 1e-12) {
                        m_dist[R + j] = m_dist[i] + up;
                        m_pred[R + j] = i;
                        updated = R + j;
                    }
                    if (v > 0 && m_dist[R + j] - m_log[v] < m_dist[i] - 1e-12) {
                        m_dist[i] = m_dist[R + j] - m_log[v];
                        m_pred[i] = R + j;
                        updated = i;
                    }
                }
            if (updated < 0) return false;
        }
        // A node updated in the last pass lies on or behind a negative cycle: walk back into it.
        long node = updated;
        for (long k = 0; k < V; ++k) node = m_pred[node];
        const long start = node;
        do {
            const long from = m_pred[node];
            if (from < R)
                ++x(from, node - R);  // row -> column arc
            else
                --x(node, from - R);  // column -> row arc
            node = from;
        } while (node != start);
        return true;
    }

    const std::vector<double>& m_fact;
    std::vector<double> m_log;
    std::vector<std::int64_t> m_x;
    long m_rows;
    long m_columns = 0;
    std::vector<double> m_dist;
    std::vector<long> m_pred;
    std::vector<std::int64_t> m_rowLeft, m_colLeft, m_capacityAfter;
    mutable std::vector<std::int64_t> m_sortedCaps;
};

// Nodes of two stages, the distinct past-path values under each node (binary trees, merged within the
// tolerance) and the path bounds of the keys met in the current stage, all of fixed capacity.
class NetworkStore {
public:
    NetworkStore(long ldkey, long ldstp)
        : m_ldkey(ldkey),
          m_ldstp(ldstp),
          m_key(2 * ldkey, kEmpty),
          m_root(2 * ldkey, -1),
          m_value(2 * ldstp),
          m_frequency(2 * ldstp),
          m_left(2 * ldstp),
          m_right(2 * ldstp),
          m_cacheKey(2 * ldkey, kEmpty),
          m_cacheLongest(2 * ldkey),
          m_cacheShortest(2 * ldkey),
          m_stack(ldstp) {}

    long ldkey() const { return m_ldkey; }
    std::int64_t key(int half, long slot) const { return m_key[half * m_ldkey + slot]; }

    // Adds (past, frequency) under key in `half`; a message and false when there is no room.
    bool store(int half, std::int64_t key, double past, double frequency, std::string& message) {
        const long base = half * m_ldkey;
        long slot = static_cast<long>(key % m_ldkey);
        for (long probes = 0; probes < m_ldkey; ++probes, slot = (slot + 1) % m_ldkey) {
            if (m_key[base + slot] == key)
                return addPast(half, m_root[base + slot], past, frequency, message);
            if (m_key[base + slot] == kEmpty) {
                const long entry = newEntry(half, past, frequency);
                if (entry < 0) {
                    appendMessage(message, distmsg::kFisher52);
                    return false;
                }
                m_key[base + slot] = key;
                m_root[base + slot] = entry;
                return true;
            }
        }
        appendMessage(message, distmsg::kFisher51);
        return false;
    }

    // Calls visit(past, frequency) for every value stored under the slot, then frees the slot.
    template <typename Visit>
    bool take(int half, long slot, const Visit& visit) {
        const long base = half * m_ldkey;
        long depth = 0;
        m_stack[depth++] = m_root[base + slot];
        m_key[base + slot] = kEmpty;
        while (depth > 0) {
            const long entry = m_stack[--depth];
            const long at = half * m_ldstp + entry;
            if (!visit(m_value[at], m_frequency[at])) return false;
            if (m_left[at] >= 0) m_stack[depth++] = m_left[at];
            if (m_right[at] >= 0) m_stack[depth++] = m_right[at];
        }
        return true;
    }

    void clearValues(int half) { m_used[half] = 0; }

    void clearCache() { std::fill(m_cacheKey.begin(), m_cacheKey.end(), kEmpty); }

    // The cached bounds of key, or a fresh slot for them; false (with message 150) when the cache is full.
    bool cacheSlot(std::int64_t key, long& slot, bool& known, std::string& message) {
        const long size = 2 * m_ldkey;
        slot = static_cast<long>(key % size);
        for (long probes = 0; probes < size; ++probes, slot = (slot + 1) % size) {
            if (m_cacheKey[slot] == key) {
                known = true;
                return true;
            }
            if (m_cacheKey[slot] == kEmpty) {
                m_cacheKey[slot] = key;
                known = false;
                return true;
            }
        }
        appendMessage(message, distmsg::kFisher150);
        return false;
    }
    double& longest(long slot) { return m_cacheLongest[slot]; }
    double& shortest(long slot) { return m_cacheShortest[slot]; }

private:
    long newEntry(int half, double past, double frequency) {
        if (m_used[half] >= m_ldstp) return -1;
        const long entry = m_used[half]++;
        const long at = half * m_ldstp + entry;
        m_value[at] = past;
        m_frequency[at] = frequency;
        m_left[at] = m_right[at] = -1;
        return entry;
    }

    bool addPast(int half, long entry, double past, double frequency, std::string& message) {
        for (;;) {
            const long at = half * m_ldstp + entry;
            if (std::fabs(m_value[at] - past) <= kTolerance) {
                m_frequency[at] += frequency;
                return true;
            }
            long& next = past < m_value[at] ? m_left[at] : m_right[at];
            if (next < 0) {
                const long created = newEntry(half, past, frequency);
                if (created < 0) {
                    appendMessage(message, distmsg::kFisher53);
                    return false;
                }
                next = created;
                return true;
            }
            entry = next;
        }
    }

    long m_ldkey, m_ldstp;
    std::vector<std::int64_t> m_key;
    std::vector<long> m_root;
    std::vector<double> m_value, m_frequency;
    std::vector<long> m_left, m_right;
    long m_used[2] = {0, 0};
    std::vector<std::int64_t> m_cacheKey;
    std::vector<double> m_cacheLongest, m_cacheShortest;
    std::vector<long> m_stack;
};

struct NetworkProblem {
    std::vector<std::int64_t> nodeTotals;   // smaller dimension, ascending
    std::vector<std::int64_t> stageTotals;  // larger dimension, descending: the smallest is poured first
    std::vector<double> fact;
    std::int64_t total = 0;
    double obs = 0.0;   // length of the observed table plus the tolerance
    double obs3 = 0.0;  // log of the number of ways behind all tables: log(total! / prod node totals!)
};

class Network {
public:
    Network(const NetworkProblem& problem, long ldkey, long ldstp)
        : m_p(problem),
          m_store(ldkey, ldstp),
          m_bounds(problem.fact, static_cast<long>(problem.nodeTotals.size()),
                   static_cast<long>(problem.stageTotals.size())),
          m_rows(static_cast<long>(problem.nodeTotals.size())) {
        m_kyy.assign(m_rows + 1, 1);
        m_node.resize(m_rows);
        m_child.resize(m_rows);
        m_fill.resize(m_rows);
        m_pasts.reserve(static_cast<std::size_t>(ldstp));
        m_pastValues.reserve(static_cast<std::size_t>(ldstp));
        m_weightSums.reserve(static_cast<std::size_t>(ldstp) + 1);
        m_capacityAfter.resize(m_rows + 1);
        const long stages = static_cast<long>(problem.stageTotals.size());
        m_stageFact.assign(stages + 1, 0.0);
        for (long j = 0; j < stages; ++j)
            m_stageFact[j + 1] = m_stageFact[j] + problem.fact[problem.stageTotals[j]];
    }

    // Key multipliers; false (message 25) when the largest key would leave the integer range.
    bool makeKeys(std::string& message) {
        for (long i = 1; i <= m_rows; ++i) {
            const std::int64_t radix = m_p.nodeTotals[i - 1] + 1;
            if (m_kyy[i - 1] > kKeyLimit / radix) {
                appendMessage(message, distmsg::kFisher25);
                return false;
            }
            m_kyy[i] = m_kyy[i - 1] * radix;
        }
        return true;
    }

    // The p-value, or false with a message when the workspace runs out.
    bool run(double& pre, std::string& message) {
        pre = 0.0;
        const long stages = static_cast<long>(m_p.stageTotals.size());
        int current = 0;
        if (!m_store.store(current, keyOf(m_p.nodeTotals.data()), 0.0, 1.0, message)) return false;
        long visited = 0;
        for (long s = stages - 1; s >= 1; --s) {
            const int next = 1 - current;
            m_store.clearCache();
            for (long slot = 0; slot < m_store.ldkey(); ++slot) {
                const std::int64_t key = m_store.key(current, slot);
                if (key == kEmpty) continue;
                // A large table runs for minutes: the stop button ends it between two nodes.
                if (++visited % 64 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
                decode(key);
                m_pasts.clear();
                m_store.take(current, slot, [&](double past, double frequency) {
                    m_pasts.push_back({past, frequency});
                    return true;
                });
                preparePasts();
                if (!expand(s, next, pre, message)) return false;
            }
            m_store.clearValues(current);
            current = next;
        }
        return true;
    }

private:
    std::int64_t keyOf(const std::int64_t* totals) const {
        std::int64_t key = 0;
        for (long i = 0; i < m_rows; ++i) key += m_kyy[i] * totals[i];
        return key;
    }

    void decode(std::int64_t key) {
        for (long i = m_rows - 1; i >= 0; --i) {
            m_node[i] = key / m_kyy[i];
            key %= m_kyy[i];
        }
    }

    // The node's past values in ascending order with running sums of frequency * exp(past - largest), so
    // that a child decides whole runs of them at once.
    void preparePasts() {
        std::sort(m_pasts.begin(), m_pasts.end());
        m_pastValues.clear();
        m_weightSums.assign(1, 0.0);
        m_largestPast = m_pasts.back().first;
        for (const auto& [past, frequency] : m_pasts) {
            m_pastValues.push_back(past);
            m_weightSums.push_back(m_weightSums.back() + frequency * std::exp(past - m_largestPast));
        }
    }

    // Every way to pour stage total s into the node's totals; each child is decided for every past value
    // of the node: counted, dropped or stored for the next stage.
    bool expand(long s, int next, double& pre, std::string& message) {
        const std::int64_t amount = m_p.stageTotals[s];
        m_capacityAfter[m_rows] = 0;
        for (long i = m_rows - 1; i >= 0; --i) m_capacityAfter[i] = m_capacityAfter[i + 1] + m_node[i];
        if (m_capacityAfter[0] < amount) return true;
        return pour(0, amount, m_p.fact[amount], s, next, pre, message);
    }

    bool pour(long i, std::int64_t left, double step, long s, int next, double& pre, std::string& message) {
        if (i == m_rows - 1) {
            if (left > m_node[i]) return true;
            m_fill[i] = left;
            return child(step - m_p.fact[left], s, next, pre, message);
        }
        const std::int64_t least = std::max<std::int64_t>(0, left - m_capacityAfter[i + 1]);
        const std::int64_t most = std::min(left, m_node[i]);
        for (std::int64_t v = least; v <= most; ++v) {
            m_fill[i] = v;
            if (!pour(i + 1, left - v, step - m_p.fact[v], s, next, pre, message)) return false;
        }
        return true;
    }

    bool child(double step, long s, int next, double& pre, std::string& message) {
        for (long i = 0; i < m_rows; ++i) m_child[i] = m_node[i] - m_fill[i];
        isort(m_rows, m_child.data());  // throws "Error 55: ..." if its stack overflowed
        const std::int64_t key = keyOf(m_child.data());
        // Completions over the remaining stage totals 0 .. s - 1.
        std::int64_t remaining = 0;
        double constant = 0.0;
        for (long i = 0; i < m_rows; ++i) {
            remaining += m_child[i];
            constant -= m_p.fact[m_child[i]];
        }
        constant += m_p.fact[remaining];
        double longest = constant, shortest = constant;
        if (s > 1) {
            long slot = 0;
            bool known = false;
            if (!m_store.cacheSlot(key, slot, known, message)) return false;
            if (!known) {
                double smallest = 0.0, largest = 0.0;
                if (s == 2) {
                    m_bounds.twoColumnExtremes(m_child.data(), m_p.stageTotals.data(), smallest, largest);
                } else {
                    smallest = m_bounds.smallestLogFactorialSum(m_child.data(), m_p.stageTotals.data(), s);
                    largest = m_bounds.largestLogFactorialSumBound(m_child.data(), m_p.stageTotals.data(), s);
                }
                m_store.longest(slot) = m_stageFact[s] - smallest;
                m_store.shortest(slot) = m_stageFact[s] - largest;
            }
            longest = m_store.longest(slot);
            shortest = m_store.shortest(slot);
        }
        // Past values up to obs - step - longest count with every completion; those above
        // obs - step - shortest with none; the ones between are stored for the next stage.
        const auto all = std::upper_bound(m_pastValues.begin(), m_pastValues.end(), m_p.obs - step - longest);
        const auto none = std::upper_bound(all, m_pastValues.end(), m_p.obs - step - shortest);
        const std::size_t counted = static_cast<std::size_t>(all - m_pastValues.begin());
        if (counted > 0) pre += m_weightSums[counted] * std::exp(m_largestPast + step + constant - m_p.obs3);
        const std::size_t stored = static_cast<std::size_t>(none - m_pastValues.begin());
        for (std::size_t k = counted; k < stored; ++k)
            if (!m_store.store(next, key, m_pasts[k].first + step, m_pasts[k].second, message)) return false;
        return true;
    }

    const NetworkProblem& m_p;
    NetworkStore m_store;
    PathBounds m_bounds;
    long m_rows;
    std::vector<std::int64_t> m_kyy, m_node, m_child, m_fill, m_capacityAfter;
    std::vector<double> m_stageFact;                 // prefix sums of log(stage total!)
    std::vector<std::pair<double, double>> m_pasts;  // past values and frequencies of the node expanded
    std::vector<double> m_pastValues, m_weightSums;
    double m_largestPast = 0.0;
};

// Units the fixed arrays take before the node store, as the workspace is laid out.
long fixedUnits(long nrow, long ncol, std::int64_t total) {
    const long nco = std::max(nrow, ncol), nro = std::min(nrow, ncol), k = nrow + ncol + 1;
    long units = 2 * (static_cast<long>(total) + 1);  // log factorials
    units += 3 * nco + 2 * nro;
    units += std::max(5 * k + 2 * k * nco, 7 * nco + 800);
    units += units % 2;
    units += 2 * std::max(nco + 401, k);
    return units;
}

}  // namespace

void rxc_fisher_exact(long nrow, long ncol, const double* table, long ldtabl, double, double, double,
                      double& prt, double& pre, long workspace, std::string& message) {
    message.clear();
    if (ncol > ldtabl) return appendMessage(message, distmsg::kFisher11);
    std::int64_t total = 0;
    for (long i = 0; i < nrow; ++i)
        for (long j = 0; j < ncol; ++j) {
            const double cell = table[i * ldtabl + j];
            if (cell < 0.0) return appendMessage(message, distmsg::kFisher12);
            total += static_cast<std::int64_t>(cell);
        }
    if (total == 0) {
        appendMessage(message, distmsg::kFisher13);
        prt = pre = kFisherMissing;
        return;
    }
    if (ncol <= 1 || nrow <= 1) return appendMessage(message, distmsg::kFisher22);
    const long iwkmax = workspace - workspace % 2;
    const long ldkey = (iwkmax - fixedUnits(nrow, ncol, total)) / kUnitsPerKey - 1;
    if (ldkey < 1) return appendMessage(message, distmsg::kFisher21);

    // Stages run over the larger dimension, nodes hold the totals of the smaller one.
    NetworkProblem problem;
    const bool stagesAreColumns = ncol >= nrow;
    std::vector<std::int64_t> rowTotals(nrow, 0), colTotals(ncol, 0);
    double cellTerms = 0.0;
    problem.fact = logFactorials(total);
    for (long i = 0; i < nrow; ++i)
        for (long j = 0; j < ncol; ++j) {
            const auto cell = static_cast<std::int64_t>(table[i * ldtabl + j]);
            rowTotals[i] += cell;
            colTotals[j] += cell;
            cellTerms += problem.fact[cell];
        }
    problem.nodeTotals = stagesAreColumns ? rowTotals : colTotals;
    problem.stageTotals = stagesAreColumns ? colTotals : rowTotals;
    std::sort(problem.nodeTotals.begin(), problem.nodeTotals.end());
    std::sort(problem.stageTotals.begin(), problem.stageTotals.end(), std::greater<>());
    problem.total = total;
    double stageTerms = 0.0, nodeTerms = 0.0;
    for (std::int64_t t : problem.stageTotals) stageTerms += problem.fact[t];
    for (std::int64_t t : problem.nodeTotals) nodeTerms += problem.fact[t];
    problem.obs = kTolerance + stageTerms - cellTerms;
    problem.obs3 = problem.fact[total] - nodeTerms;
    prt = std::exp(problem.obs - problem.obs3);

    Network network(problem, ldkey, kValuesPerKey * ldkey);
    if (!network.makeKeys(message)) return;
    double p = 0.0;
    if (!network.run(p, message)) return;
    pre = p;
}

}  // namespace norvatek
