#!/usr/bin/env python3
"""Writes the two property lists of the Bayes options window: BayesianModels.plist (per model, the tag of
each option's widget) and BayesianModelsDefaults.plist (the same paths, each option's default value).
The tags are those of the options window's widgets (src/bayeswindows/BayesOptionWidgets.cpp)."""
from xml.sax.saxutils import escape
import os

TAGS = {
    # check boxes
    "initAsNaiveBayes": 1, "markovBlanket": 2, "useCrossOver": 3, "useMutation": 4, "useProb": 5,
    "useTournamentSelection": 6, "useArcReversal": 7, "randomOrder": 8, "useMEstimate": 9, "useLaplace": 10,
    "normalizeData": 11, "normalizedWeights": 12, "multinomialWord": 13, "useKernelEstimates": 14,
    "useSupervisedDiscretization": 15,
    # combo boxes
    "scoreType": 16, "CVType": 17, "priorClass": 18, "hyperparameterSelection": 19, "maxIterations": 20,
    # text fields
    "descendentPopulation": 21, "populationSize": 22, "runs": 23, "seed": 24, "maxNrOfParents": 25,
    "TabuList": 26, "nrOfGoodOperations": 27, "nrofLookAheadSteps": 28, "delta": 29, "TStart": 30,
    "frequencyLimit": 31, "criticalValue": 32, "MEstimateWeight": 33, "hyperparameterRange": 34,
    "hyperparameterValue": 35, "threshold": 36, "tolerance": 37, "smoothingParameter": 38,
}

DEFAULTS = {
    "initAsNaiveBayes": True, "markovBlanket": False, "useCrossOver": True, "useMutation": True,
    "useProb": True, "useTournamentSelection": False, "useArcReversal": False, "randomOrder": False,
    "useMEstimate": False, "useLaplace": False, "normalizeData": False, "normalizedWeights": False,
    "multinomialWord": False, "useKernelEstimates": False, "useSupervisedDiscretization": False,
    "scoreType": "BAYES", "CVType": "LOO-CV", "priorClass": "GAUSSIAN", "hyperparameterSelection": "Norm-Based",
    "maxIterations": "100",
    "descendentPopulation": "100", "populationSize": "10", "runs": "10", "seed": "1", "maxNrOfParents": "1",
    "TabuList": "5", "nrOfGoodOperations": "10", "nrofLookAheadSteps": "2", "delta": "0.999", "TStart": "10",
    "frequencyLimit": "1", "criticalValue": "50", "MEstimateWeight": "1", "hyperparameterRange": "R:0.01-316,3.16",
    "hyperparameterValue": "0.27", "threshold": "0.5", "tolerance": "0.0005", "smoothingParameter": "1.0",
}

CLASSIFIERS = {
    "Aggregating One Dependence Estimator": ["frequencyLimit", "useMEstimate", "MEstimateWeight"],
    "Aggregating One Dependence Estimator Specialized": ["useLaplace", "MEstimateWeight", "criticalValue"],
    "Bayesian Logistic Regression": ["hyperparameterRange", "hyperparameterSelection", "hyperparameterValue",
                                     "maxIterations", "normalizeData", "priorClass", "threshold", "tolerance"],
    "Complementary Naive Bayes": ["normalizedWeights", "smoothingParameter"],
    "Discriminative Multinomial Naive Bayes": ["multinomialWord", "maxIterations"],
    "Hidden Naive Bayes": [],
    "Naive Bayes": ["useKernelEstimates", "useSupervisedDiscretization"],
    "Naive Bayes Multinomial": [],
    "Weightly Averaged One-Dependence Estimator": [],
}

ESTIMATORS = ["Bayes Model Averaging (BMA) Estimator", "Multinomial BMA Estimator", "Simple Estimator"]

CLIMB = ["initAsNaiveBayes", "maxNrOfParents", "useArcReversal"]
SEARCHES = {
    "Global": {
        "Genetic Search Global": ["markovBlanket", "CVType", "descendentPopulation", "populationSize", "runs",
                                  "seed", "useCrossOver", "useProb", "useMutation", "useTournamentSelection"],
        "Hill Climber Global": ["markovBlanket", "CVType", "initAsNaiveBayes", "maxNrOfParents", "useProb",
                                "useArcReversal"],
        "K2 Global": ["markovBlanket", "CVType", "initAsNaiveBayes", "maxNrOfParents", "useProb", "randomOrder"],
        "Repeated Hill Climber Global": ["markovBlanket", "CVType", "initAsNaiveBayes", "maxNrOfParents", "runs",
                                         "seed", "useProb", "useArcReversal"],
        "Simulated Annealing Global": ["markovBlanket", "CVType", "TStart", "delta", "runs", "seed", "useProb"],
        "Tabu Search Global": ["markovBlanket", "CVType", "TabuList", "initAsNaiveBayes", "maxNrOfParents",
                               "useProb", "useArcReversal", "runs"],
        "Tree Augmented Network Global": ["markovBlanket", "CVType", "useProb"],
    },
    "Local": {
        "Genetic Search Local": ["markovBlanket", "scoreType", "descendentPopulation", "populationSize", "runs",
                                 "seed", "useMutation", "useCrossOver", "useTournamentSelection"],
        "Hill Climber Local": ["markovBlanket", "scoreType"] + CLIMB,
        "Look Ahead Hill Climber": ["markovBlanket", "scoreType"] + CLIMB + ["nrOfGoodOperations",
                                                                            "nrofLookAheadSteps"],
        "K2 Local": ["markovBlanket", "scoreType", "initAsNaiveBayes", "maxNrOfParents", "randomOrder"],
        "Repeated Hill Climber Local": ["markovBlanket", "scoreType", "initAsNaiveBayes", "maxNrOfParents", "runs",
                                        "seed", "useArcReversal"],
        "Simulated Annealing Local": ["markovBlanket", "scoreType", "TStart", "delta", "runs", "seed"],
        "Tabu Search Local": ["markovBlanket", "scoreType", "TabuList"] + CLIMB + ["runs"],
        "Tree Augmented Network Local": ["markovBlanket", "scoreType"],
    },
    # Algorithms without options: a plain value in place of a dictionary.
    "Fixed": {"Naive Bayes": None, "FromFile": None},
    "Conditional Independence": {
        "Conditional Independence Search": ["markovBlanket", "scoreType"],
        "Conditional Independence Test Search": ["markovBlanket", "scoreType"],
    },
}


def value(v, indent):
    pad = "\t" * indent
    if isinstance(v, bool):
        return f"{pad}<{'true' if v else 'false'}/>\n"
    if isinstance(v, int):
        return f"{pad}<integer>{v}</integer>\n"
    if isinstance(v, str):
        return f"{pad}<string>{escape(v)}</string>\n"
    out = f"{pad}<dict>\n"
    for k, item in v.items():
        out += f"{pad}\t<key>{escape(k)}</key>\n" + value(item, indent + 1)
    return out + f"{pad}</dict>\n"


def tree(lookup):
    def options(names):
        return {n: lookup[n] for n in names}
    models = {name: options(names) for name, names in CLASSIFIERS.items()}
    models["Bayes Network"] = {
        "Estimator": {e: {} for e in ESTIMATORS},
        "SearchAlgorithm": {family: {a: ("none" if names is None else options(names)) for a, names in algs.items()}
                            for family, algs in SEARCHES.items()},
    }
    return models


def write(path, comment, root):
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(f"<!-- {comment} Written by make_bayes_models.py. -->\n")
        f.write('<plist version="1.0">\n' + value(root, 0) + "</plist>\n")


here = os.path.dirname(os.path.abspath(__file__))
write(os.path.join(here, "BayesianModels.plist"),
      "The Bayes models and, per model, the tag of each option's widget in the options window.", tree(TAGS))
write(os.path.join(here, "BayesianModelsDefaults.plist"),
      "The default value of each option of the Bayes models, on the paths of BayesianModels.", tree(DEFAULTS))
