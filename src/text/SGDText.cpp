/*
 * Learns a two-class linear model over the words of a row's string attributes by stochastic
 * gradient descent. tokenizeInstance turns a row into m_inputVector, numbered words with their
 * amounts; resolve matches these with dictionary entries, and step scores them and moves the
 * weights and the bias. Counts and weights sit in arrays indexed by the numbers of m_vocabulary,
 * and a stored weight becomes a coefficient only when multiplied by the shared m_scale. A build,
 * even on an empty dataset, or a decoded dictionary must precede updateClassifier, which otherwise
 * has no dictionary to fill. aggregate sums models and finalizeAggregation averages them.
 */
#include "text/SGDText.h"

#include "classifiers/functions/SGD.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"
#include "text/Messages.h"
#include "text/TextLearnerSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <span>

namespace norvatek {

const std::shared_ptr<const TagSet>& SGDText::TAGS_SELECTION() { return SGD::TAGS_SELECTION(); }

SGDText::SGDText() { m_cleaner.useStopList = true; m_cleaner.lowerCaseTokens = false; }

// Assignment does the copying, so a new field has to be added there and not here.
SGDText::SGDText(const SGDText& other)
    : RandomizableMultipleClassifiersCombiner(other), UpdateableClassifier(other), Aggregateable(other),
      TextWordSettings(other) {
    *this = other;
}

SGDText& SGDText::operator=(const SGDText& other) {
    if (this == &other) return *this;
    RandomizableMultipleClassifiersCombiner::operator=(other);
    TextWordSettings::operator=(other);
    m_minAbsCoefficient = other.m_minAbsCoefficient;
    m_hasDictionary = other.m_hasDictionary;
    m_vocabulary = other.m_vocabulary;
    m_entries = other.m_entries;
    m_inDictionary = other.m_inDictionary;
    m_scale = other.m_scale;
    m_stopListReady = other.m_stopListReady;
    m_tokenizer = other.m_tokenizer;
    // The token table holds word numbers of the vocabulary just replaced, so it must go with it;
    // it fills again from the next row.
    forgetTokens();
    m_lambda = other.m_lambda;
    m_learningRate = other.m_learningRate;
    m_t = other.m_t;
    m_bias = other.m_bias;
    m_numInstances = other.m_numInstances;
    m_data = other.m_data;
    m_epochs = other.m_epochs;
    m_inputVector = other.m_inputVector;
    // The logistic model gets a copy of its own because step goes on training it; m_data and
    // m_fitLogisticStructure are shared with the source.
    m_svmProbs = other.m_svmProbs ? platform::copyByArchiving(*other.m_svmProbs) : nullptr;
    m_fitLogistic = other.m_fitLogistic;
    m_fitLogisticStructure = other.m_fitLogisticStructure;
    m_loss = other.m_loss;
    m_numModels = other.m_numModels;
    m_stopwordsFile = other.m_stopwordsFile;
    return *this;
}

SGDText::~SGDText() = default;

std::string SGDText::globalInfo() { return textmsg::kSGDTextInfo; }

// ---- Model ----------------------------------------------------------------------------------------------

void SGDText::reset() {
    m_t = 1;
    // A new training starts from no bias, as from no words: a bias kept from the last one made a second run
    // on the same data and options another model.
    m_bias = 0;
    m_hasDictionary = false;
    // Only the marks are cleared. The vocabulary keeps its words and numbers, so cached token
    // numbers stay valid, and an old entry is replaced by a fresh Count when its word is marked
    // again.
    std::fill(m_inDictionary.begin(), m_inDictionary.end(), 0);
    m_scale = 1.0;
}

// An insert into m_vocabulary must be followed by this before m_entries or m_inDictionary is
// indexed with the new number. A new slot starts unmarked: the word is known but not in the
// dictionary.
void SGDText::fitToWords() {
    const std::size_t words = m_vocabulary.size();
    if (m_entries.size() >= words) return;
    if (words > m_entries.capacity()) {
        // At least doubles, so that calls made after single inserts do not move the arrays each
        // time: full at 1000, a call for 1001 words reserves 2000.
        m_entries.reserve(std::max(words, 2 * m_entries.capacity()));
        m_inDictionary.reserve(m_entries.capacity());
    }
    m_entries.resize(words);
    m_inDictionary.resize(words, 0);
}

// Adds counts and weights to those already held. The weights come in as real coefficients, so
// m_scale must be 1 by then; aggregate folds it first.
void SGDText::addToDictionary(const Dictionary& words) {
    for (const auto& [word, entry] : words) {
        const Id id = m_vocabulary.insert(word);
        fitToWords();
        // An unmarked slot may still hold the numbers of a pruned word or of an earlier training,
        // which must not leak into the sum.
        if (!m_inDictionary[id]) {
            m_inDictionary[id] = 1;
            m_entries[id] = Count();
        }
        m_entries[id].m_count += entry.m_count;
        m_entries[id].m_weight += entry.m_weight;
    }
}

// The row's numbers mean nothing outside this model's vocabulary, so the archive gets the words
// themselves; setRow numbers them again on reading.
SGDText::Dictionary SGDText::rowWords() const {
    Dictionary out;
    for (const auto& [id, count, weight] : m_inputVector) {
        Count entry(count);
        entry.m_weight = weight;
        out.emplace(m_vocabulary.word(id), entry);
    }
    return out;
}

void SGDText::setRow(const Dictionary& words) {
    m_inputVector.clear();
    for (const auto& [word, entry] : words) {
        m_inputVector.push_back({m_vocabulary.insert(word), entry.m_count, entry.m_weight});
        fitToWords();
    }
}

// Decides whether a word takes part in a score. step does not ask this when it moves weights, so a
// word that is still too rare goes on learning and can score once its count reaches m_minWordP.
bool SGDText::counts(const Count& entry) const {
    return entry.m_count >= m_minWordP && std::fabs(coefficient(entry)) >= m_minAbsCoefficient;
}

// Moves the common factor into the stored weights and sets it to 1, which leaves the coefficients
// as they were: with scale 0.5, a stored 4 becomes 2.
void SGDText::foldScale() {
    if (m_hasDictionary && m_scale != 1.0)
        for (std::size_t id = 0; id < m_entries.size(); ++id)
            if (m_inDictionary[id]) m_entries[id].m_weight *= m_scale;
    m_scale = 1.0;
}

// Gives nothing before a training. The weights handed out are the real coefficients, and words too
// rare or too weak to score are included, whereas getDictionarySize leaves them out.
std::optional<SGDText::Dictionary> SGDText::getDictionary() const {
    if (!m_hasDictionary) return std::nullopt;
    Dictionary out;
    for (const Id id : m_vocabulary.ordered()) {
        const Count* entry = entryOf(id);
        if (!entry) continue;
        Count scaled = *entry;
        scaled.m_weight *= m_scale;
        out.emplace(m_vocabulary.word(id), scaled);
    }
    return out;
}

long SGDText::getDictionarySize() const {
    if (!m_hasDictionary) return 0;
    long n = 0;
    for (std::size_t id = 0; id < m_entries.size(); ++id) n += m_inDictionary[id] && counts(m_entries[id]);
    return n;
}

// Once the flag is set the answer is true, whatever the read gave, so a failed read costs the
// words of only the row that asked for it.
bool SGDText::ensureStopList() {
    if (m_stopListReady) return true;
    // Read once per build or setting; a file that cannot be read alerts once, and the built-in words
    // stay in force.
    m_stopListReady = true;
    // Tokens remembered as kept or dropped under the old list would otherwise go on answering for
    // it.
    forgetTokens();
    return textlearner::loadStopwords(m_cleaner.stopwords(), m_stopwordsFile);
}

// Rebuilds m_inputVector from the row, one element per distinct word in word order. With
// updateDictionary the words are also entered and counted; classification passes false and leaves
// the dictionary untouched. When the stop list fails to load, the row stays empty and the result
// is false.
bool SGDText::tokenizeInstance(const Instance& instance, bool updateDictionary) {
    m_inputVector.clear();
    if (!ensureStopList()) return false;
    const InstancesDataset* data = instance.dataset();
    if (data) {
        const CharacterSet& separators = m_tokenizer.separatorCharactersSet();
        // The cleaning of a token depends on the token and the cleaning settings alone: a token met before
        // under the same settings takes its word's number from the token table.
        std::string state = std::string(m_cleaner.lowerCaseTokens ? "l" : "-") + (m_cleaner.useStopList ? "s" : "-") +
                            m_cleaner.stemmer().className();
        if (state != m_tokenState) {
            forgetTokens();
            m_tokenState = std::move(state);
        }
        std::vector<Id> ids;
        ids.reserve(64);
        for (long a = 0; a < instance.numAttributes(); ++a) {
            if (!data->attributeIndex(a)->isString() || instance.isMissing(a)) continue;
            const auto text = instance.stringValueIndex(a);
            if (!text) continue;
            m_tokenizer.tokenize(*text);
            while (m_tokenizer.hasMoreElements()) {
                const auto token = m_tokenizer.nextUnits();
                if (!token) break;
                // The UTF-16 bytes of the token serve as its key, so a repeated token costs no
                // conversion and no cleaning.
                const Id known = m_tokens.insert(
                    std::string_view(reinterpret_cast<const char*>(token->data()), token->size() * sizeof(char16_t)));
                // A number equal to the size means the token is new, so m_tokenWords must gain
                // exactly one element here to stay in step with the token table. A dropped token
                // gets npos and is thereby remembered too.
                if (known == m_tokenWords.size()) {
                    const auto word = m_cleaner.learnerWord(*token, separators);
                    m_tokenWords.push_back(word ? m_vocabulary.insert(fromUnits(*word)) : WordTable::npos);
                }
                if (m_tokenWords[known] != WordTable::npos) ids.push_back(m_tokenWords[known]);
            }
        }
        // Must run before the loop indexes m_entries. No word is inserted after it, so the entry
        // pointer taken below stays valid.
        fitToWords();
        // The counts take the row weight once per occurrence, as they would token by token; the distinct
        // words in word order, so the row is in order.
        const double weight = instance.weight();
        // Equal numbers end up side by side, which the run count below relies on; testing the
        // numbers first spares comparing a word with itself.
        std::sort(ids.begin(), ids.end(), [this](Id a, Id b) { return a != b && m_vocabulary.word(a) < m_vocabulary.word(b); });
        // One turn handles one run of equal numbers: ids 3, 3, 7 with a row weight of 0.5 give the
        // amounts 1.0 and 0.5.
        for (std::size_t i = 0; i < ids.size();) {
            const Id id = ids[i];
            std::size_t end = i + 1;
            while (end < ids.size() && ids[end] == id) ++end;
            const std::size_t occurrences = end - i;
            i = end;
            double row = 0;
            Count* entry = nullptr;
            if (updateDictionary && m_hasDictionary) {
                if (!m_inDictionary[id]) {
                    m_inDictionary[id] = 1;
                    m_entries[id] = Count();
                    // The inverse of the scale gives the new word a coefficient of 1 at whatever
                    // point of the training it appears: with scale 0.5 it stores 2.
                    m_entries[id].m_weight = 1.0 / m_scale;
                }
                entry = &m_entries[id];
            }
            for (std::size_t k = 0; k < occurrences; ++k) {
                row += weight;
                if (entry) entry->m_count += weight;
            }
            m_inputVector.push_back({id, row, 0.0});
        }
    }
    // Comes after the counting, so this row's occurrences weigh in. A pruned word stays in
    // m_inputVector, and the later lookup finds no entry for it.
    if (updateDictionary) pruneDictionary(false);
    return true;
}

// Scores a word map against the dictionary, without the bias. The length covers all words of the
// map, known or not: four words taken as present, with m_lnorm 2 and m_norm 1, give length 2 and
// an amount of 0.5 each, even if just one of them scores.
double SGDText::dotProd(const Dictionary& words) const {
    double length = 0;
    if (m_normalize) {
        for (const auto& [word, entry] : words)
            length += std::pow(std::fabs(m_wordFrequencies ? entry.m_count : 1.0), m_lnorm);
        length = std::pow(length, 1.0 / m_lnorm);
    }
    double sum = 0;
    if (!m_hasDictionary) return 0;
    for (const auto& [word, entry] : words) {
        const Id id = m_vocabulary.find(word);
        const Count* found = id == WordTable::npos ? nullptr : entryOf(id);
        if (!found || !counts(*found)) continue;
        double v = m_wordFrequencies ? entry.m_count : 1.0;
        // Scaled so that the row's vector has the norm as its length.
        if (m_normalize && length > 0) v = v * m_norm / length;
        sum += v * coefficient(*found);
    }
    return sum;
}

double SGDText::rowScore() const {
    // dotProd of the row's words, reading the entries by number.
    double length = 0;
    if (m_normalize) {
        for (const auto& word : m_inputVector) length += std::pow(std::fabs(m_wordFrequencies ? word.count : 1.0), m_lnorm);
        length = std::pow(length, 1.0 / m_lnorm);
    }
    double sum = 0;
    if (!m_hasDictionary) return 0;
    for (const auto& word : m_inputVector) {
        const Count* found = entryOf(word.id);
        if (!found || !counts(*found)) continue;
        double v = m_wordFrequencies ? word.count : 1.0;
        // With word frequencies, a row of weight 0 has amounts of 0 and so length 0; the test
        // avoids dividing by it.
        if (m_normalize && length > 0) v = v * m_norm / length;
        sum += v * coefficient(*found);
    }
    return sum;
}

// Works on the row left in m_inputVector, so tokenizeInstance must have run for the wanted row.
double SGDText::svmOutput() const { return rowScore() + m_bias; }

// The strength of the gradient step at margin z. The hinge gives 1 below a margin of 1 and 0 from
// there on. The logistic form is 1/(1+e^z) in both branches, written so that exp gets no positive
// argument and cannot overflow; z = 0 gives 0.5.
double SGDText::dloss(double z) const {
    if (m_loss == HINGE) return z < 1 ? 1 : 0;
    if (z < 0) return 1.0 / (std::exp(z) + 1.0);
    const double t = std::exp(-z);
    return t / (1.0 + t);
}

// Unforced calls act only when m_t is a multiple of m_periodicP, and the test for a period below 1
// keeps 0 out of the modulo. m_t starts at 1 and grows by one with a step, so in a build a period
// of 100 first prunes while the 100th learned row is read.
void SGDText::pruneDictionary(bool force) {
    if (!m_hasDictionary) return;
    if (!force && (m_periodicP < 1 || static_cast<long>(m_t) % m_periodicP != 0)) return;
    for (std::size_t id = 0; id < m_entries.size(); ++id) {
        const Count& entry = m_entries[id];
        // A word exactly at a threshold stays. Removal just clears the mark; if the word comes
        // back, tokenizeInstance starts it anew from a fresh Count with coefficient 1.
        if (m_inDictionary[id] && (entry.m_count < m_minWordP || std::fabs(coefficient(entry)) < m_minAbsCoefficient))
            m_inDictionary[id] = 0;
    }
}

// Prepares a log-loss SGD that turns the margin into class probabilities. Its one input is the
// numeric pred; it is built here on a structure without rows, and step then feeds it one margin
// per learned row.
void SGDText::initializeSVMProbs(const InstancesDataset& data) {
    m_svmProbs = std::make_shared<SGD>();
    SelectedTag loss;
    loss.selectedTag(SGD::LOGLOSS, SGD::TAGS_SELECTION());
    m_svmProbs->setLossFunction(loss);
    m_svmProbs->setLearningRate(m_learningRate);
    m_svmProbs->setLambda(m_lambda);
    m_svmProbs->setEpochs(m_epochs);
    std::vector<std::string> labels;
    const auto classAttribute = data.classAttribute();
    // A label the class attribute cannot supply is named by its index, so the structure has two
    // labels in any case.
    for (long i = 0; i < 2; ++i) labels.push_back(classAttribute && i < classAttribute->numValues() ? classAttribute->value(i) : std::to_string(i));
    // Held as a member because the rows made in step and distributionForInstance refer to it by
    // raw pointer.
    m_fitLogisticStructure = InstancesDataset::create(
        "data", {AttributeProperties::numeric("pred"), AttributeProperties::nominal("class", labels)});
    m_fitLogisticStructure->setClassIndex(1);
    m_svmProbs->buildClassifier(*m_fitLogisticStructure);
}

// The model is dropped before the checks, so a refused dataset leaves no dictionary rather than
// the previous one.
void SGDText::buildClassifier(const InstancesDataset& data) {
    reset();
    if (!takesClassOf(data, kNominalClass, textmsg::kSGDTextError)) return;
    // Its model scores one class against one other: a class of one value, or of three or more (whose later
    // values all counted as the second), is refused.
    if (const auto classAttribute = data.classAttribute(); classAttribute && classAttribute->numValues() != 2) {
        failTraining(textmsg::kSGDTextError, platform::stringWithFormat(textmsg::kSGDTextTwoClasses, className(),
                                                                        classAttribute->name(),
                                                                        classAttribute->numValues()));
        return;
    }
    // From here on tokenizeInstance may enter words. It is set ahead of the return for zero rows,
    // so a model built on an empty dataset can be fed through updateClassifier.
    m_hasDictionary = true;
    // Makes the first row read the stop words again, so a changed file takes effect at the next
    // build.
    m_stopListReady = false;
    // Counts all rows, those with a missing class too. step divides the regularisation by it and
    // falls back to m_t when it is 0.
    m_numInstances = static_cast<double>(data.numInstances());
    m_data = InstancesDataset::createFrom(data, 0);
    // The data's own rows shuffled in a list of their own: the build reads them, so a copy of the whole
    // dataset would only take memory (a fault every 4 KB of it in a first build).
    const auto rows = data.listingTheSameRows();
    // Also ahead of the return for zero rows, so a model fed row by row has its probability fit
    // ready.
    if (m_fitLogistic && m_loss == HINGE && data.classIndex() >= 0) initializeSVMProbs(data);
    if (rows->numInstances() == 0) return;
    {
        // The one shuffle draws from a generator seeded by the seed option, so that equal data and options
        // give an equal model on every run.
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(getSeed()));
        // Reorders this list only. The enclosing block ends the seeded generator's life before
        // training starts.
        rows->randomize();
    }
    // The result is not needed: a run that was stopped keeps its finished epochs and is pruned
    // like a full one.
    train(*rows);
    pruneDictionary(true);
}

// Appends to out without clearing it, which lets train pack many rows into one block. A word
// without a dictionary entry keeps its place with npos: it adds to the length but neither scores
// nor learns. Two present words with m_lnorm 2 and m_norm 1 get a score amount of 0.707 and a step
// amount of 1.
void SGDText::resolve(const Row& row, Resolved& out) {
    double length = 0;
    if (m_normalize) {
        for (const auto& word : row) length += std::pow(std::fabs(m_wordFrequencies ? word.count : 1.0), m_lnorm);
        length = std::pow(length, 1.0 / m_lnorm);
    }
    for (const auto& word : row) {
        const Id found = m_hasDictionary && entryOf(word.id) ? word.id : WordTable::npos;
        const double v = m_wordFrequencies ? word.count : 1.0;
        // The score scales the row to the norm; the gradient step takes the amount as it is.
        out.push_back({found, m_normalize && length > 0 ? v * m_norm / length : v, v});
    }
}

// Runs the epochs one after another over the rows in their shuffled order; only the first one
// reads text. False means that a stop request ended the run.
bool SGDText::train(const InstancesDataset& data) {
    platform::setMessage(textmsg::kTrainingTextModel);
    // A row's words are the same in every epoch (the stop list and cleaning stay fixed during a build, and
    // only the first epoch prunes), so the later epochs step on the words of the first, looked up once.
    // Without periodic pruning no entry leaves the dictionary during the first epoch, so a row's words
    // looked up for its step there are the ones the later epochs use; with it they are looked up again
    // after the first epoch.
    const bool prunes = m_periodicP >= 1;
    const auto rows = static_cast<std::size_t>(data.numInstances());
    // The plain rows are kept only with periodic pruning, because then the lookups of the first
    // epoch can go stale.
    std::vector<Row> words(prunes ? rows : 0);
    // The rows' words looked up, one row after another in blocks that never move (row r's are spans[r]),
    // each block twice the one before. A list per row took ten thousands of small blocks, each from
    // fresh memory in a first build; a growing block would copy what it holds into fresh memory each time.
    std::vector<Resolved> blocks;
    // A span stays valid as long as its block does not reallocate. When the outer list grows, the
    // blocks are moved but their heap storage stays where it is.
    std::vector<std::span<const ResolvedWord>> spans(rows);
    const auto resolveInto = [&](const Row& row) {
        // A row goes into the current block only if it fits in the spare capacity; growing the
        // block would leave the spans of earlier rows dangling.
        if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < row.size()) {
            constexpr std::size_t kLargest = ((std::size_t{8} << 20) - 64) / sizeof(ResolvedWord);
            // The first block assumes 32 words a row, held between 1024 places and about 8 MB: 100
            // rows ask for 3200 places, and the next block for twice the capacity of the last. A
            // row longer than that still gets its full size.
            const std::size_t room =
                blocks.empty() ? std::clamp<std::size_t>(32 * rows, 1024, kLargest) : 2 * blocks.back().capacity();
            blocks.emplace_back();
            platform::reserveHugePaged(blocks.back(), std::max(room, row.size()));
        }
        Resolved& block = blocks.back();
        const std::size_t begin = block.size();
        resolve(row, block);
        return std::span<const ResolvedWord>(block).subspan(begin);
    };
    std::vector<bool> stepped(rows, false);
    std::vector<double> classValues(rows, 0.0);  // read once: the rows' classes do not change
    for (long epoch = 0; epoch < m_epochs; ++epoch) {
        // Asked between epochs, so an epoch that has begun runs to its end. A request before the
        // first one leaves a dictionary without words.
        if (platform::pollStopRequest()) {
            // The epochs done so far stay a usable model.
            platform::setMessage(platform::stringWithFormat(textmsg::kEpochsStopped, epoch, m_epochs));
            return false;
        }
        if (epoch == 1 && prunes) {
            // The spans that later epochs read are all replaced in this loop, so the old blocks
            // can be freed first.
            blocks.clear();
            for (std::size_t r = 0; r < rows; ++r)
                if (stepped[r]) spans[r] = resolveInto(words[r]);
        }
        for (long r = 0; r < data.numInstances(); ++r) {
            const Instance& row = *data.instance(r);
            const auto i = static_cast<std::size_t>(r);
            if (epoch == 0) {
                // Such a row keeps stepped at false and is therefore passed over in the later
                // epochs too.
                if (!learns(row)) continue;
                tokenizeInstance(row, true);
                // Must follow tokenizeInstance, which may have pruned, so that the lookup sees the
                // dictionary step will use. The entries are held by number and not by pointer, as
                // m_entries can still move while this epoch adds words.
                spans[i] = resolveInto(m_inputVector);
                classValues[i] = row.classValue();
                step(row, spans[i], classValues[i]);
                stepped[i] = true;
                if (prunes) words[i] = m_inputVector;
            } else if (stepped[i]) {
                step(row, spans[i], classValues[i]);
            }
        }
    }
    platform::clearMessage(textmsg::kTrainingTextModel);
    return true;
}

// A row without a dataset, without a class attribute or with its class missing teaches nothing.
// The null test must stay first, as the next one dereferences the dataset.
bool SGDText::learns(const Instance& instance) {
    return instance.dataset() != nullptr && instance.dataset()->classIndex() >= 0 && !instance.classIsMissing();
}

// Learns one row outside a build. With updateDictionary off, no word is entered and the counts
// stay, but the weights of known words and the bias still move.
void SGDText::updateClassifier(const Instance& instance, bool updateDictionary) {
    if (!learns(instance)) return;
    tokenizeInstance(instance, updateDictionary);
    Resolved found;
    found.reserve(m_inputVector.size());
    resolve(m_inputVector, found);
    step(instance, found, instance.classValue());
}

// One gradient step. The score is taken with the weights as they stood before it; then all
// coefficients shrink, and after that the row's words and the bias move.
void SGDText::step(const Instance& instance, std::span<const ResolvedWord> words, double classValue) {
    const auto score = [&] {
        double sum = 0;
        for (const auto& w : words)
            if (w.entry != WordTable::npos && counts(m_entries[w.entry])) sum += w.scoreAmount * coefficient(m_entries[w.entry]);
        return sum;
    };
    const double wx = score();
    // The logistic model learns from the margin as it was before this row changed the weights,
    // paired with the row's true class.
    if (m_loss == HINGE && m_fitLogistic && m_svmProbs && m_fitLogisticStructure) {
        // The margin and the class value in double precision, as every model input. (Rounded to single
        // precision they differed between compilers: GCC 12's vectorizer dropped the pair of roundings.)
        auto row = Instance::make(instance.weight(), {wx + m_bias, classValue});
        row->setDataset(m_fitLogisticStructure.get());
        m_svmProbs->updateClassifier(*row);
    }
    // Class value 0 is the negative side and the other value the positive one, so a z above 0
    // means that the row was scored on its own side.
    const double y = classValue == 0 ? -1.0 : 1.0;
    const double z = y * (wx + m_bias);
    // After a build on data the divisor is the row count; for a model fed from an empty start it
    // is the step counter, so the shrinking weakens as rows arrive.
    const double n = m_numInstances != 0 ? m_numInstances : m_t;
    // Shrinks all coefficients at once through the common factor instead of touching every entry.
    // A rate of 0.01, a lambda of 0.0001 and n = 100 multiply it by 1 - 1e-8.
    m_scale *= 1.0 - m_learningRate * m_lambda / n;
    // Folded before the division below by a tiny number could overflow. A factor of zero or less
    // is caught as well, and the scale is 1 again afterwards.
    if (m_scale < 1e-100) foldScale();
    // The hinge moves nothing from a margin of 1 up. Below it, with rate 0.01, class 0 and a step
    // amount of 2, the word's coefficient falls by 0.02 and the bias by 0.01.
    if (m_loss != HINGE || z < 1) {
        const double factor = m_learningRate * y * dloss(z);
        // The change is divided by the scale so that the coefficient itself, stored weight times
        // scale, moves by exactly factor times amount.
        for (const auto& w : words)
            if (w.entry != WordTable::npos) m_entries[w.entry].m_weight += factor * w.stepAmount / m_scale;
        // The bias takes the step but not the shrinking, which acts through m_scale on word
        // weights alone.
        m_bias += factor;
    }
    // Drives the pruning schedule, and the divisor above while m_numInstances is 0.
    m_t += 1;
}

// Overwrites m_inputVector but adds no words and no counts. The answer comes from the fitted
// logistic model when there is one, otherwise from the log-loss formula, otherwise as a plain vote
// of 0 and 1.
std::optional<std::vector<double>> SGDText::distributionForInstance(const Instance& instance) {
    // A refused training answers nothing, in a copy too: it answered a two-entry distribution from no weights.
    if (trainingFailed()) return std::nullopt;
    tokenizeInstance(instance, false);
    const double z = rowScore() + m_bias;
    if (m_loss == HINGE && m_fitLogistic && m_svmProbs && m_fitLogisticStructure) {
        auto row = Instance::make(instance.weight(), {z, Instance::missingValue()});
        row->setDataset(m_fitLogisticStructure.get());
        return m_svmProbs->distributionForInstance(*row);
    }
    std::vector<double> p{0, 0};
    if (m_loss == LOGLOSS) {
        // Both branches give p[1] = 1/(1+e^-z) and differ only in keeping the argument of exp at 0
        // or below: z = -2 gives p[0] = 0.881 and p[1] = 0.119.
        if (z <= 0) {
            p[0] = 1.0 / (1.0 + std::exp(z));
            p[1] = 1.0 - p[0];
        } else {
            p[1] = 1.0 / (1.0 + std::exp(-z));
            p[0] = 1.0 - p[1];
        }
    } else {
        // One class takes the full probability; a margin of exactly 0 falls to class 0.
        p[z <= 0 ? 0 : 1] = 1.0;
    }
    return p;
}

// ---- Aggregation -------------------------------------------------------------------------------------------

bool SGDText::aggregate(const platform::Object& other) {
    if (!m_hasDictionary) {
        platform::alert(textmsg::kSGDTextError, textmsg::kNoModelToAggregate, {"OK"});
        return false;
    }
    const auto* model = dynamic_cast<const SGDText*>(&other);
    if (!model) {
        platform::alert(textmsg::kSGDTextError, textmsg::kClassAttributeMismatch, {"OK"});
        return false;
    }
    // getDictionary hands over the other model's real coefficients, so the stored weights here
    // must be real ones too before the two are added.
    foldScale();
    if (const auto words = model->getDictionary()) addToDictionary(*words);
    m_bias += model->bias();
    ++m_numModels;
    return true;
}

// Turns the sums into means. m_numModels counts the models added and this one makes one more:
// after two calls of aggregate n is 3, and a bias sum of 0.9 becomes 0.3. A word that a model
// lacks counts as 0 for it, since the divisor is the same for all words.
void SGDText::finalizeAggregation() {
    if (m_numModels == 0) {
        platform::alert(textmsg::kSGDTextError, textmsg::kNothingAggregated, {"OK"});
        return;
    }
    // Runs before the division, so the thresholds are applied to the summed counts and
    // coefficients.
    pruneDictionary(true);
    foldScale();
    const double n = static_cast<double>(m_numModels + 1);
    if (m_hasDictionary) {
        for (std::size_t id = 0; id < m_entries.size(); ++id) {
            if (!m_inDictionary[id]) continue;
            m_entries[id].m_count /= n;
            m_entries[id].m_weight /= n;
        }
    }
    m_bias /= n;
    // A second call without a new aggregate then alerts instead of dividing the model again.
    m_numModels = 0;
}

// ---- Settings ------------------------------------------------------------------------------------------------

void SGDText::setLossFunction(const SelectedTag& selection) {
    // Only a selection of this very tag set (the same tags) is taken.
    const auto& tags = selection.getTags();
    // A selection from a different set is ignored without a message, and the loss stays as it was.
    const auto& ours = TAGS_SELECTION();
    if (!tags || tags->size() != ours->size()) return;
    for (const auto& [key, tag] : *ours) {
        const auto it = tags->find(key);
        if (it == tags->end() || it->second != tag) return;
    }
    if (auto tag = selection.getSelectedTag()) m_loss = tag->getID();
}

SelectedTag SGDText::getLossFunction() const {
    SelectedTag tag;
    tag.selectedTag(m_loss, TAGS_SELECTION());
    return tag;
}

// No location leaves the setting as it is. A new one is read at the next row, where ensureStopList
// also drops the cached tokens.
void SGDText::setStopwordsHandler(const std::optional<std::string>& location) {
    if (!location) return;
    m_stopwordsFile = location;
    m_stopListReady = false;
}

std::string SGDText::lossFunctionTipText() {
    return "The loss function to use. Hinge loss (SVM), log loss (logistic regression) or squared loss (regression).";
}
std::string SGDText::outputProbsForSVMTipText() {
    return "Fit a logistic regression to the output of SVM for producing probability estimates";
}
std::string SGDText::learningRateTipText() { return "The learning rate."; }
std::string SGDText::lambdaTipText() { return "The regularization constant. (default = 0.0001)"; }
std::string SGDText::epochsTipText() {
    return "The number of epochs to perform (batch learning). The total number of iterations is epochs * num  instances.";
}
std::string SGDText::useWordFrequenciesTipText() { return "Use word frequencies rather than binary bag of words representation"; }
std::string SGDText::periodicPruningTipText() {
    return "How often (number of instances) to prune the dictionary of low frequency terms. 0 means don't prune. "
           "Setting a positive integer n means prune after every n instances";
}
std::string SGDText::minWordFrequencyTipText() {
    return "Ignore any words that don't occur at least min frequency times in the training data. If periodic "
           "pruning is turned on, then the dictionary is pruned according to this value";
}
std::string SGDText::minAbsoluteCoefficientValueTipText() {
    return "The minimum absolute magnitude for model coefficients. Terms with weights smaller than this value are "
           "ignored. If periodic pruning is turned on then this is also used to determine if a word should be "
           "removed from the dictionary.";
}
std::string SGDText::normalizeDocLengthTipText() {
    return "If true then document length is normalized according to the settings for norm and lnorm";
}
std::string SGDText::normTipText() { return "The norm of the instances after normalization."; }
std::string SGDText::LNormTipText() { return "The LNorm to use for document length normalization."; }
std::string SGDText::lowercaseTokensTipText() { return "Whether to convert all tokens to lowercase"; }
std::string SGDText::stopwordsHandlerTipText() { return "The stopwords handler to use (Nil means no stopwords are used)."; }
std::string SGDText::tokenizerTipText() { return "The tokenizing algorithm to use on the strings."; }
std::string SGDText::stemmerTipText() { return "The stemming algorithm to use on the words."; }

std::vector<Option> SGDText::listOptions() const {
    return {
        Option("\tSet the loss function to minimize. 0 = hinge loss (SVM), 1 = log loss (logistic regression)\n\t(default = 0)",
               "loss-function", 1, "-loss-function"),
        Option("\tOutput probabilities for SVMs (fits a logsitic\n\tmodel to the output of the SVM)", "output-probs", 1,
               "-output-probs"),
        Option("\tThe learning rate. If normalization is\n\tturned off (as it is automatically for streaming data), then "
               "the\n\tdefault learning rate will need to be reduced (try 0.0001).\n\t(default = 0.01).",
               "learning-rate", 1, "-learning-rate"),
        Option("\tThe lambda regularization constant (default = 0.0001)", "lambda", 1, "-lambda <double>"),
        Option("\tThe number of epochs to perform (batch learning only, default = 500)", "epochs", 1,
               "-epochs <NSInteger>"),
        Option("\tUse word frequencies instead of binary bag of words", "word-freq", 0, "-word-freq"),
        Option("\tHow often to prune the dictionary of low frequency words (default = 0, i.e. don't prune)",
               "prune-rate", 1, "-prune-rate <# instances>"),
        Option("\tMinimum word frequency. Words with less than this frequence are ignored.\n\tIf periodic pruning "
               "is turned on then this is also used to determine which\n\t words to remove from the dictionary "
               "(default = 3).",
               "min-freq", 1, "-min-freq <double>"),
        Option("\tMinimum absolute value of coefficients in the model.\n\tIf periodic pruning is turned on then "
               "this\n\t is also used to prune words from the dictionary\n\t(default = 0.001",
               "min-coeff", 1, "-min-coeff <double>"),
        Option("\tNormalize document length (use in conjunction with -norm and -lnorm)", "normalize", 0, "-normalize"),
        Option("\tSpecify the norm that each instance must have (default 1.0)", "norm", 1, "-norm <num>"),
        Option("\tSpecify L-norm to use (default 2.0)", "lnorm", 1, "-lnorm <num>"),
        Option("\tConvert all tokens to lowercase before adding to the dictionary.", "lowercase", 0, "-lowercase"),
        Option("\tThe stopwords handler to use (default Nil).", "-stopwords", 1, "-stopwords <num>"),
        Option("\tThe tokenizing algorihtm (classname plus parameters) to use.\n\t(default: WordTokenizer)", "tokenizer",
               1, "-tokenizer <spec>"),
        Option("\tThe stemmering algorihtm (classname plus parameters) to use.", "stemmer", 1, "-stemmer <spec>"),
    };
}

void SGDText::setOptions(std::vector<std::string>& options) {
    // The learner's own values are read before anything is set (the base's options, the model's reset): a
    // refused value leaves the learner as it was. Only the loss codes there are (0 to 4) are taken, and no
    // negative count of passes (0 trains nothing).
    std::optional<SelectedTag> lossFunction;
    if (auto v = Utilities::getOption("loss-function", options); v && !v->empty()) {
        lossFunction.emplace();
        lossFunction->selectedTag(integerOptionValue("loss-function", *v, SGD::HINGE, SGD::HUBER), TAGS_SELECTION());
    }
    const bool outputProbabilities = Utilities::getFlag("output-probs", options);
    // An absent or empty option gives nothing, and the setting then keeps its value further down;
    // a given number must be 0 or more.
    const auto number = [&](const char* name) -> std::optional<double> {
        const auto v = Utilities::getOption(name, options);
        if (!v || v->empty()) return std::nullopt;
        return numberOptionValue(name, *v, 0.0, kAnyNumber.second);
    };
    const auto integer = [&](const char* name, long min) -> std::optional<long> {
        const auto v = Utilities::getOption(name, options);
        if (!v || v->empty()) return std::nullopt;
        return integerOptionValue(name, *v, min, kAnyInteger.second);
    };
    const auto lambda = number("lambda");
    const auto learningRate = number("learning-rate");
    const auto epochs = integer("epochs", 0);
    const bool wordFrequencies = Utilities::getFlag("word-freq", options);
    const auto pruneRate = integer("prune-rate", 0);
    const auto minFrequency = number("min-freq");
    const auto minCoefficient = number("min-coeff");
    const bool normalize = Utilities::getFlag("normalize", options);
    const auto norm = number("norm");
    const auto lNorm = number("lnorm");
    const bool lowercase = Utilities::getFlag("lowercase", options);
    const auto stopwords = Utilities::getOption("stopwords", options);
    // Whatever class the -tokenizer option names, the text is cut by a default word tokenizer.
    Utilities::getOption("tokenizer", options);
    const auto stemmer = Utilities::getOption("stemmer", options);

    // A refusal returns ahead of the reset, so the trained model and this learner's own settings
    // survive it.
    if (!setRandomizableOptions(options)) return;
    reset();
    // The results are unused: the two flags are read so that the check for leftover options at the
    // end does not meet them.
    Utilities::getFlag("output-debug-info", options);
    Utilities::getFlag("do-not-check-capabilities", options);
    if (lossFunction) setLossFunction(*lossFunction);
    // Flags are set in every call, so leaving one out turns it off, whereas a left-out number
    // keeps the present setting.
    setOutputProbsForSVM(outputProbabilities);
    if (lambda) setLambda(*lambda);
    if (learningRate) setLearningRate(*learningRate);
    if (epochs) setEpochs(*epochs);
    setUseWordFrequencies(wordFrequencies);
    if (pruneRate) setPeriodicPruning(*pruneRate);
    if (minFrequency) setMinWordFrequency(*minFrequency);
    if (minCoefficient) setMinAbsoluteCoefficientValue(*minCoefficient);
    setNormalizeDocLength(normalize);
    if (norm) setNorm(*norm);
    if (lNorm) setLNorm(*lNorm);
    setLowercaseTokens(lowercase);
    // A location with a blank in it is no location.
    if (stopwords && !stopwords->empty() && stopwords->find(' ') == std::string::npos) setStopwordsHandler(*stopwords);
    m_tokenizer = WordTokenizer();
    // Cached words were cleaned with the separators of the old tokenizer, which the state string
    // in tokenizeInstance does not cover.
    forgetTokens();
    // Unlike the numbers, a missing stemmer is passed on as none instead of keeping the one in
    // use.
    setStemmer(stemmer && !stemmer->empty() ? stemmer : std::nullopt);
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> SGDText::getOptions() const {
    std::vector<std::string> out;
    out.push_back(platform::stringWithFormat("-loss-function %ld", m_loss));
    if (m_fitLogistic) out.push_back("-output-probs");
    out.push_back(platform::stringWithFormat("-learning-rate %f", m_learningRate));
    out.push_back(platform::stringWithFormat("-lambda %f", m_lambda));
    out.push_back(platform::stringWithFormat("-epochs %ld", m_epochs));
    if (m_wordFrequencies) out.push_back("-word-freq");
    out.push_back(platform::stringWithFormat("-prune-rate %ld", m_periodicP));
    out.push_back(platform::stringWithFormat("-min-freq %f", m_minWordP));
    out.push_back(platform::stringWithFormat("-min-coeff %f", m_minAbsCoefficient));
    if (m_normalize) out.push_back("-normalize");
    out.push_back(platform::stringWithFormat("-norm %f", m_norm));
    out.push_back(platform::stringWithFormat("-lnorm %f", m_lnorm));
    if (m_cleaner.lowerCaseTokens) out.push_back("-lowercase");
    // Each option with its value in one element, so that setOptions takes the list back as it stands: the
    // stop-word location when one was given, the tokenizer's and the stemmer's class names.
    if (m_stopwordsFile) out.push_back("-stopwords " + *m_stopwordsFile);
    out.push_back("-tokenizer " + m_tokenizer.className());
    out.push_back("-stemmer " + m_cleaner.stemmer().className());
    for (auto& o : RandomizableMultipleClassifiersCombiner::getOptions()) out.push_back(std::move(o));
    return out;
}

std::optional<std::string> SGDText::toString() const {
    if (!m_hasDictionary) return std::string("Stochastic Gradient Descent(SGD) Text: No model built yet.\n");
    std::string out = "Stochastic Gradient Descent (SGD) Text:\n\nLoss function: ";
    out += m_loss == HINGE ? "Hinge loss (SVM)\n\n" : "Log loss (logistic regression)\n\n";
    out += platform::stringWithFormat("Dictionary size: %ld\n\n", getDictionarySize());
    // A decoded model may come without m_data; the class name is then left blank.
    const auto classAttribute = m_data && m_data->classIndex() >= 0 ? m_data->classAttribute() : nullptr;
    out += (classAttribute ? classAttribute->name() : std::string()) + " = \n\n";
    bool first = true;
    // Lists just the words that take part in a score, so their number agrees with the dictionary
    // size printed above.
    for (const Id id : m_vocabulary.ordered()) {
        const Count* found = entryOf(id);
        if (!found || !counts(*found)) continue;
        const Count& entry = *found;
        const std::string& word = m_vocabulary.word(id);
        out += first ? "   " : " + ";
        first = false;
        out += Utilities::doubleToString(coefficient(entry), 12, 4) + " " + word +
               platform::stringWithFormat("%f", entry.m_count) + "\n";
    }
    // The sign is written apart from the number, so a bias of -0.5 reads as a subtraction of 0.5,
    // in line with the plus signs between the words.
    out += m_bias > 0 ? " + " + Utilities::doubleToString(m_bias, 12, 4) : " - " + Utilities::doubleToString(-m_bias, 12, 4);
    return out;
}

// ---- Archive --------------------------------------------------------------------------------------------------

void SGDText::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // A word maps to its count and weight in that order, and initWithCoder reads the pair back by
    // position.
    const auto words = [](const Dictionary& map) {
        platform::Json tree = platform::Json::object();
        for (const auto& [word, entry] : map) tree[word] = platform::Json::array({entry.m_count, entry.m_weight});
        return tree;
    };
    coder.encodeInt(m_periodicP, "m_periodicP");
    coder.encodeDouble(m_minWordP, "m_minWordP");
    coder.encodeDouble(m_minAbsCoefficient, "m_minAbsCoefficient");
    coder.encodeBool(m_wordFrequencies, "m_wordFrequencies");
    coder.encodeBool(m_normalize, "m_normalize");
    coder.encodeDouble(m_norm, "m_norm");
    coder.encodeDouble(m_lnorm, "m_lnorm");
    // The view carries the real coefficients, so m_scale need not be archived. Leaving the key out
    // tells the reader that there is no trained dictionary.
    if (const auto dictionary = getDictionary()) coder.encodeJson(words(*dictionary), "m_dictionary");
    if (trainingFailed()) coder.encodeBool(true, "TrainingRefused");
    coder.encodeObject(&m_cleaner.stopwords(), "m_StopwordsHandler");
    coder.encodeObject(&m_tokenizer, "m_tokenizer");
    coder.encodeBool(m_cleaner.lowerCaseTokens, "m_lowercaseTokens");
    coder.encodeObject(&m_cleaner.stemmer(), "m_stemmer");
    coder.encodeDouble(m_lambda, "m_lambda");
    coder.encodeDouble(m_learningRate, "m_learningRate");
    coder.encodeDouble(m_t, "m_t");
    coder.encodeDouble(m_bias, "m_bias");
    // The key begins with a blank, and initWithCoder asks for the same spelling; changing it on
    // one side alone would lose the value.
    coder.encodeDouble(m_numInstances, " m_numInstances");
    coder.encodeObject(&m_tokenizer, "Tokenizer");
    coder.encodeObject(m_data.get(), "m_data");
    coder.encodeInt(m_epochs, "m_epochs");
    coder.encodeJson(words(rowWords()), "m_inputVector");
    coder.encodeObject(m_svmProbs.get(), "m_svmProbs");
    coder.encodeObject(m_fitLogisticStructure.get(), "m_fitLogisticStructure");
    coder.encodeInt(m_loss, "m_loss");
    coder.encodeInt(m_numModels, "m_numModels");
    coder.encodeBool(m_normalize, "Normalize");
    coder.encodeBool(m_fitLogistic, "m_fitLogistic");
    if (m_stopwordsFile) coder.encodeString(*m_stopwordsFile, "m_stopwordsFile");
    // The seed its shuffle draws from, and the members its options name: a copy trains as its original.
    coder.encodeInt(getSeed(), "Seed");
    coder.encodeObjects(m_Classifiers, "Classifiers");
}

// Starts from a default model, so the scale is 1 and no words, marks or cached tokens of the
// previous state survive the decode.
void SGDText::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = SGDText();
    // Accepts a pair of count and weight, or a bare number taken as the count. An element of
    // another shape gives a default entry, and a tree that is no object gives no words.
    const auto words = [&](std::string_view key) {
        Dictionary map;
        const platform::Json tree = coder.decodeJson(key);
        if (!tree.is_object()) return map;
        for (const auto& [word, pair] : tree.items()) {
            Count entry;
            if (pair.is_array() && pair.size() == 2) {
                entry.m_count = pair[0].get<double>();
                entry.m_weight = pair[1].get<double>();
            } else if (pair.is_number()) {
                entry.m_count = pair.get<double>();
            }
            map.emplace(word, entry);
        }
        return map;
    };
    m_periodicP = static_cast<long>(coder.decodeInt("m_periodicP"));
    m_minWordP = coder.decodeDouble("m_minWordP");
    m_minAbsCoefficient = coder.decodeDouble("m_minAbsCoefficient");
    m_wordFrequencies = coder.decodeBool("m_wordFrequencies");
    m_normalize = coder.decodeBool("m_normalize");
    m_norm = coder.decodeDouble("m_norm");
    m_lnorm = coder.decodeDouble("m_lnorm");
    setTrainingFailed(coder.containsValueForKey("TrainingRefused") && coder.decodeBool("TrainingRefused"));
    // The presence of the key marks a trained model, so a dictionary that was pruned empty stays
    // distinct from none at all.
    if (coder.containsValueForKey("m_dictionary")) {
        m_hasDictionary = true;
        for (const auto& [word, entry] : words("m_dictionary")) {
            const Id id = m_vocabulary.insert(word);
            fitToWords();
            m_inDictionary[id] = 1;
            m_entries[id] = entry;
        }
    }
    // The archived words are taken as ready, which keeps the next row from reading the stop-word
    // file over them.
    if (auto list = coder.decodeObjectOfClass<StopWords>("m_StopwordsHandler")) {
        m_cleaner.stopwords() = *list;
        m_stopListReady = true;
    }
    if (auto tokenizer = coder.decodeObjectOfClass<WordTokenizer>("m_tokenizer")) m_tokenizer = *tokenizer;
    m_cleaner.lowerCaseTokens = coder.decodeBool("m_lowercaseTokens");
    // Only the class name is taken from the archived stemmer; setStemmer makes the one in use from
    // it.
    if (auto stemmer = coder.decodeObjectOfClass<Stemmer>("m_stemmer")) setStemmer(stemmer->className());
    m_lambda = coder.decodeDouble("m_lambda");
    m_learningRate = coder.decodeDouble("m_learningRate");
    m_t = coder.decodeDouble("m_t");
    m_bias = coder.decodeDouble("m_bias");
    m_numInstances = coder.decodeDouble(" m_numInstances");
    // Read after m_tokenizer, so this key wins when the archive holds both.
    if (auto tokenizer = coder.decodeObjectOfClass<WordTokenizer>("Tokenizer")) m_tokenizer = *tokenizer;
    m_data = coder.decodeObjectOfClass<InstancesDataset>("m_data");
    m_epochs = static_cast<long>(coder.decodeInt("m_epochs"));
    // New words of the row get numbers and slots but no mark, so restoring the row does not
    // enlarge the dictionary.
    setRow(words("m_inputVector"));
    m_svmProbs = coder.decodeObjectOfClass<SGD>("m_svmProbs");
    m_fitLogisticStructure = coder.decodeObjectOfClass<InstancesDataset>("m_fitLogisticStructure");
    m_loss = static_cast<long>(coder.decodeInt("m_loss"));
    m_numModels = static_cast<long>(coder.decodeInt("m_numModels"));
    if (coder.containsValueForKey("Normalize")) m_normalize = coder.decodeBool("Normalize");
    m_fitLogistic = coder.decodeBool("m_fitLogistic");
    if (coder.containsValueForKey("m_stopwordsFile")) m_stopwordsFile = coder.decodeString("m_stopwordsFile");
    // A model from an archive without a seed shuffles with seed 1 when it is trained again.
    setSeed(coder.containsValueForKey("Seed") ? coder.decodeInt("Seed") : 1);
    m_Classifiers = coder.decodeObjects<AbstractClassifier>("Classifiers");
}

}  // namespace norvatek
