#!/bin/sh
# Writes 10^6 words of the review vocabulary and times text_bench on them against NLTK on the same file:
# our word tokenizer, lower-casing and Porter stemmer against RegexpTokenizer with the word tokenizer's
# delimiters written out, lower-casing and SnowballStemmer("english"); the dictionary pass of token cleaning
# (stop list on, Porter, lexicon tests) against Python sets and NLTK's stemmer doing the same steps. Then
# the word-vector filter and the text learners on synthetic documents against scikit-learn, and the valence
# scorer on 10^4 sentences against the reference script of its rules with the lexicon the build wrote.
# Every side runs once a round in a fresh process, three rounds (bench/peer_rounds.py), and each line
# prints both sides' best of the same count of runs and their first runs in fresh processes, and ours over
# the peer's (one thread each side: the peers run with OPENBLAS_NUM_THREADS=1). Our Porter stemmer beside
# libstemmer's Snowball English stemmer on the same tokens, in one process, comes first.
# Needs python3-sklearn and python3-nltk, and the valence lexicon in the build's resources folder, which
# building text_bench writes (the valence_lexicon target). Every file it writes goes into a folder of its own under
# ${TMPDIR:-/tmp}, made for the run and removed when it ends.
#
# Usage: bench/text_peers.sh <path to the text_bench program>
set -eu
BENCH=${1:?usage: text_peers.sh <path to text_bench>}
PYTHON=/usr/bin/python3
HERE=$(cd "$(dirname "$0")" && pwd)
LEXICON=$(cd "$(dirname "$BENCH")/.." && pwd)/resources/Lexicons.plist
if [ ! -f "$LEXICON" ]; then
    echo "text_peers.sh: no valence lexicon at $LEXICON; build text_bench (or the valence_lexicon target) in that build folder" >&2
    exit 1
fi
for module in nltk sklearn; do
    if ! $PYTHON -c "import $module" 2>/dev/null; then
        echo "text_peers.sh: $PYTHON cannot import $module; install python3-nltk and python3-sklearn" >&2
        exit 1
    fi
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/norvatek-text.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
WORDS=$WORK/words.txt
$PYTHON "$HERE/../tests/fixtures/text/make_reviews.py" --words 1000000 "$WORDS"
DOCS=$WORK/docs.txt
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
SENTENCES=$WORK/sentences.txt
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
"$BENCH" --benchmark_filter='StemOnly'
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
PEERS=$WORK/peers.py
cat > "$PEERS" <<'PY'
import os, re, sys
import numpy as np
import peer_rounds

HERE = os.path.dirname(os.path.abspath(peer_rounds.__file__))
SEPARATORS = ("\t\n\r !\"#$%&'()*+,-./:;<>?@[\\]^_{|}~"
              "\u00a9\u00ae\u2014\u2019\u201c\u201d\u2122\ufffc")
SPACES = ("\u000a\u000b\u000c\u000d\u0085\u2028\u2029\u0020\u00a0\u1680\u2000\u2001\u2002\u2003\u2004"
          "\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000")

def nltk_parts():
    from nltk.stem.snowball import SnowballStemmer
    from nltk.tokenize import RegexpTokenizer
    tokenizer = RegexpTokenizer("[" + re.escape(SEPARATORS + SPACES) + "]+", gaps=True)
    return tokenizer, SnowballStemmer("english"), open(os.environ["NORVATEK_TEXT_WORDS"], encoding="utf-8").read()

def stem():
    tokenizer, stemmer, text = nltk_parts()
    return lambda: [stemmer.stem(t.lower()) for t in tokenizer.tokenize(text)]

# The dictionary pass in Python: non-word trim, replacements, separator trim, admission, lower-casing,
# stop test on the token and the stem, stem, lexicon tests on the stem and the unstemmed form.
def dictionary():
    tokenizer, stemmer, text = nltk_parts()
    def entries(name):
        return [l.rstrip("\n") for l in open(HERE + "/../resources/text/" + name, encoding="utf-8")]
    stop, pos, neg = set(entries("stopwords.txt")), set(entries("poswords.txt")), set(entries("negwords.txt"))
    nonword = re.compile(r"^[\W_]+|[\W_]+$")
    replaced = str.maketrans({c: " " for c in "@%\"{}<>'"})
    tokens = tokenizer.tokenize(text)
    def run():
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
        return hits
    return run

def valence():
    sys.path.insert(0, HERE + "/../tests/fixtures/text")
    from make_valence import read_lexicon, score
    lexicon = read_lexicon(os.environ["NORVATEK_TEXT_LEXICON"])
    listed = set(lexicon)
    sentences = open(os.environ["NORVATEK_TEXT_SENTENCES"], encoding="utf-8").read().splitlines()
    return lambda: [score(s, lexicon, listed) for s in sentences]

def documents():
    return open(os.environ["NORVATEK_TEXT_DOCS"]).read().splitlines()

def vectors(make):
    def work():
        docs = documents()
        return lambda: make().fit_transform(docs).toarray()
    return work

def learner(make):
    def work():
        from sklearn.feature_extraction.text import CountVectorizer
        from sklearn.naive_bayes import MultinomialNB
        docs = documents()
        y = np.arange(len(docs)) % 2
        def run():
            X = CountVectorizer(token_pattern=r"\S+", lowercase=False, binary=True).fit_transform(docs)
            m = make().fit(X, y)
            return m.predict_proba(X) if isinstance(m, MultinomialNB) else m.predict(X)
        return run
    return work

def count():
    from sklearn.feature_extraction.text import CountVectorizer
    return CountVectorizer(token_pattern=r"\S+", lowercase=False, max_features=1000)

def tfidf():
    from sklearn.feature_extraction.text import TfidfVectorizer
    return TfidfVectorizer(token_pattern=r"\S+", lowercase=False, smooth_idf=False, norm=None, max_features=1000)

def naive_bayes():
    from sklearn.naive_bayes import MultinomialNB
    return MultinomialNB(alpha=1.0)

def sgd():
    from sklearn.linear_model import SGDClassifier
    return SGDClassifier(loss="hinge", alpha=1e-4, learning_rate="constant", eta0=0.01, max_iter=30, tol=None,
                         shuffle=False)

WORKS = {"stem": stem, "dictionary": dictionary, "valence": valence, "count": vectors(count),
         "tfidf": vectors(tfidf), "nb": learner(naive_bayes), "sgd": learner(sgd)}
peer_rounds.serve_peer(WORKS)
print(f"1-minute load {os.getloadavg()[0]:.1f}", flush=True)
for label, ours, work in (
        ("NLTK RegexpTokenizer + lower + SnowballStemmer, 10^6 words (TokenizeAndStem)", "TokenizeAndStem", "stem"),
        ("Python dictionary pass, sets and NLTK SnowballStemmer (DictionaryPass)", "DictionaryPass", "dictionary"),
        ("Reference script of the valence rules, 10^4 sentences (ValenceSentences)", "ValenceSentences", "valence"),
        ("CountVectorizer, 10^4 documents, dense output (WordVectors/0)", "WordVectors/0", "count"),
        ("TfidfVectorizer(smooth_idf=False, norm=None) (WordVectors/1)", "WordVectors/1", "tfidf"),
        ("CountVectorizer(binary) + MultinomialNB, fit + predict_proba (NaiveBayesText)", "NaiveBayesText", "nb"),
        ("CountVectorizer(binary) + SGDClassifier(hinge, 30 epochs), fit + predict (SGDTextEpochs)",
         "SGDTextEpochs", "sgd")):
    print(label)
    peer_rounds.show("", *peer_rounds.alternate(lambda: peer_rounds.ours(sys.argv[1], ours, 3)[:2],
                                               lambda: peer_rounds.python_side(__file__, work, 3)), width=0)
print(f"1-minute load {os.getloadavg()[0]:.1f}")
PY
NORVATEK_TEXT_LEXICON="$LEXICON" PYTHONPATH="$HERE" $PYTHON "$PEERS" "$BENCH"
