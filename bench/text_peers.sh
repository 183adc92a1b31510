#!/bin/sh
# Writes 10^6 words of the review vocabulary, times text_bench on them (our word tokenizer and Porter
# stemmer; libstemmer's Snowball English stemmer on the same tokens), then NLTK on the same file in the
# same run: RegexpTokenizer with the word tokenizer's delimiters written out, lower-casing, and
# SnowballStemmer("english"). Best of three for the peer. Then the word-vector filter and the text learners
# on synthetic documents against scikit-learn, and the valence scorer on 10^4 sentences against the
# reference script of its rules with the lexicon the build wrote. The document lines run both sides
# alternately (bench/peer_rounds.py) and print the ratio of our best of nine runs to the peer's, and of
# the first runs in fresh processes (one thread each side: the peers run with OPENBLAS_NUM_THREADS=1).
# Needs python3-sklearn and python3-nltk.
#
# Usage: bench/text_peers.sh <path to the text_bench program>
set -eu
BENCH=${1:?usage: text_peers.sh <path to text_bench>}
PYTHON=/usr/bin/python3
HERE=$(cd "$(dirname "$0")" && pwd)
WORDS=${TMPDIR:-/tmp}/norvatek-text-words.txt
$PYTHON "$HERE/../tests/fixtures/text/make_reviews.py" --words 1000000 "$WORDS"
DOCS=${TMPDIR:-/tmp}/norvatek-text-docs.txt
# 10^4 documents of 50 words drawn from a Zipf law over 2 10^4 words (w00000 ... w19999).
$PYTHON - "$DOCS" <<'PY'
import sys
import numpy as np
rng = np.random.default_rng(1)
p = 1.0 / np.arange(1, 20001)
p /= p.sum()
with open(sys.argv[1], "w") as f:
    for _ in range(10000):
        f.write(" ".join("w%05d" % k for k in rng.choice(20000, 50, p=p)) + "\n")
PY
SENTENCES=${TMPDIR:-/tmp}/norvatek-text-sentences.txt
LEXICON=$(cd "$(dirname "$BENCH")/.." && pwd)/resources/Lexicons.plist
# 10^4 sentences of 4 to 20 tokens: opinion words of the lexicon, boosters, dampeners, negations, "but",
# "least", fixed idioms and plain words, some in capitals, some with "!", "?" or other punctuation.
$PYTHON - "$LEXICON" "$SENTENCES" <<'PY'
import plistlib, random, sys
rng = random.Random(5)
words = sorted(plistlib.load(open(sys.argv[1], "rb")))
opinion = rng.sample(words, 600)
plain = "the movie film plot it was is and acting story of a this that we they ending music cast".split()
modifiers = "very extremely really so slightly barely somewhat not never isn't don't without least but kind".split()
idioms = ["the bomb", "blow smoke", "kind of", "at least", "under the weather", "upper hand"]
marks = ["", "", "", "", "!", "!!", "?", "??", ",", ".", "..."]
with open(sys.argv[2], "w", encoding="utf-8") as f:
    for _ in range(10000):
        tokens = []
        for _ in range(rng.randint(4, 20)):
            r = rng.random()
            t = rng.choice(opinion) if r < 0.3 else rng.choice(modifiers) if r < 0.5 else rng.choice(idioms) if r < 0.55 else rng.choice(plain)
            if rng.random() < 0.08:
                t = t.upper()
            tokens.append(t + rng.choice(marks))
        f.write(" ".join(tokens) + "\n")
PY
export NORVATEK_TEXT_WORDS="$WORDS" NORVATEK_TEXT_DOCS="$DOCS" NORVATEK_TEXT_SENTENCES="$SENTENCES"
OURS=${TMPDIR:-/tmp}/norvatek-text-bench.json
"$BENCH" --benchmark_filter='TokenizeAndStem|StemOnly|DictionaryPass|ValenceSentences' \
    --benchmark_out="$OURS" --benchmark_out_format=json
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
$PYTHON - "$HERE/../tests/fixtures/text" "$LEXICON" "$SENTENCES" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
from make_valence import read_lexicon, score
lexicon = read_lexicon(sys.argv[2])
listed = set(lexicon)
sentences = open(sys.argv[3], encoding="utf-8").read().splitlines()
best = None
for _ in range(3):
    t0 = time.perf_counter()
    for s in sentences:
        score(s, lexicon, listed)
    elapsed = time.perf_counter() - t0
    best = elapsed if best is None else min(best, elapsed)
print("Reference script of the valence rules: %d sentences in %.0f ms" % (len(sentences), best * 1000))
PY
# The word-vector filter and the text learners alternately with their peers, three rounds
# (bench/peer_rounds.py): each side's best of three runs a round and its first run in a fresh process.
LEARNERS=$(mktemp --suffix=.py)
trap 'rm -f "$LEARNERS"' EXIT
cat > "$LEARNERS" <<'PY'
import os, sys
import numpy as np
import peer_rounds
from sklearn.feature_extraction.text import CountVectorizer, TfidfVectorizer
from sklearn.linear_model import SGDClassifier
from sklearn.naive_bayes import MultinomialNB

def documents():
    return open(os.environ["NORVATEK_TEXT_DOCS"]).read().splitlines()

def vectors(make):
    def work():
        docs = documents()
        return lambda: make().fit_transform(docs).toarray()
    return work

def learner(make):
    def work():
        docs = documents()
        y = np.arange(len(docs)) % 2
        def run():
            X = CountVectorizer(token_pattern=r"\S+", lowercase=False, binary=True).fit_transform(docs)
            m = make().fit(X, y)
            return m.predict_proba(X) if isinstance(m, MultinomialNB) else m.predict(X)
        return run
    return work

WORKS = {
    "count": vectors(lambda: CountVectorizer(token_pattern=r"\S+", lowercase=False, max_features=1000)),
    "tfidf": vectors(lambda: TfidfVectorizer(token_pattern=r"\S+", lowercase=False, smooth_idf=False, norm=None,
                                             max_features=1000)),
    "nb": learner(lambda: MultinomialNB(alpha=1.0)),
    "sgd": learner(lambda: SGDClassifier(loss="hinge", alpha=1e-4, learning_rate="constant", eta0=0.01,
                                         max_iter=30, tol=None, shuffle=False)),
}
peer_rounds.serve_peer(WORKS)
for label, ours, work in (
        ("CountVectorizer, 10^4 documents, dense output (WordVectors/0)", "WordVectors/0", "count"),
        ("TfidfVectorizer(smooth_idf=False, norm=None) (WordVectors/1)", "WordVectors/1", "tfidf"),
        ("CountVectorizer(binary) + MultinomialNB, fit + predict_proba (NaiveBayesText)", "NaiveBayesText", "nb"),
        ("CountVectorizer(binary) + SGDClassifier(hinge, 30 epochs), fit + predict (SGDTextEpochs)",
         "SGDTextEpochs", "sgd")):
    print(label)
    peer_rounds.show("", *peer_rounds.alternate(lambda: peer_rounds.ours(sys.argv[1], ours, 3)[:2],
                                               lambda: peer_rounds.python_side(__file__, work, 3)), width=0)
PY
PYTHONPATH="$HERE" $PYTHON "$LEARNERS" "$BENCH"
$PYTHON - "$WORDS" "$HERE" <<'PY'
import sys, time
from nltk.stem.snowball import SnowballStemmer
from nltk.tokenize import RegexpTokenizer

SEPARATORS = ("\t\n\r !\"#$%&'()*+,-./:;<>?@[\\]^_{|}~"
              "\u00a9\u00ae\u2014\u2019\u201c\u201d\u2122\ufffc")
SPACES = ("\u000a\u000b\u000c\u000d\u0085\u2028\u2029\u0020\u00a0\u1680\u2000\u2001\u2002\u2003\u2004"
          "\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000")
import re
tokenizer = RegexpTokenizer("[" + re.escape(SEPARATORS + SPACES) + "]+", gaps=True)
stemmer = SnowballStemmer("english")
text = open(sys.argv[1], encoding="utf-8").read()
best = None
for _ in range(3):
    t0 = time.perf_counter()
    stems = [stemmer.stem(t.lower()) for t in tokenizer.tokenize(text)]
    elapsed = time.perf_counter() - t0
    best = elapsed if best is None else min(best, elapsed)
print("NLTK RegexpTokenizer + SnowballStemmer: %d words in %.0f ms" % (len(stems), best * 1000))

# The dictionary pass in Python: non-word trim, replacements, separator trim, admission, lower-casing,
# stop test on the token and the stem, stem, lexicon tests on the stem and the unstemmed form.
here = sys.argv[2]
def entries(name):
    return [l.rstrip("\n") for l in open(here + "/../resources/text/" + name, encoding="utf-8")]
stop, pos, neg = set(entries("stopwords.txt")), set(entries("poswords.txt")), set(entries("negwords.txt"))
nonword = re.compile(r"^[\W_]+|[\W_]+$")
replaced = str.maketrans({c: " " for c in "@%\"{}<>'"})
tokens = tokenizer.tokenize(text)
best = None
for _ in range(3):
    t0 = time.perf_counter()
    hits = 0
    for t in tokens:
        t = nonword.sub("", t)
        if not t:
            continue
        t = t.translate(replaced).strip(SEPARATORS)
        if len(t) < 3 or t.isdigit():
            continue
        low = t.lower()
        if low in stop:
            continue
        s = stemmer.stem(low)
        if not s or s in stop:
            continue
        if s in pos or low in pos or s in neg or low in neg:
            hits += 1
    elapsed = time.perf_counter() - t0
    best = elapsed if best is None else min(best, elapsed)
print("Python dictionary pass (sets, NLTK SnowballStemmer): %d tokens, %d hits in %.0f ms" % (len(tokens), hits, best * 1000))
PY
