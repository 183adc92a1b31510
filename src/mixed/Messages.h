#pragma once
// Alert titles and informative texts of the mixed-effects and additive models, and the log lines of their
// fitters. They are shown as they stand and compared by tests, so wording and spacing are kept exactly.

namespace norvatek::mixedmsg {

// Families and links of the additive-model fitter.
inline constexpr const char* kModelSpecificationTitle = "Error in Model Specification";
inline constexpr const char* kFamilyErrorDeviance = "  error in family specification ";
inline constexpr const char* kFamilyErrorWeight = "(  error in family specification )";
inline constexpr const char* kLinkError = "(  error in link specification )";

// The additive-model set-up and entry (alerts under kModelSpecificationTitle; printf formats where noted).
inline constexpr const char* kNegativeWeight = "Error: negative weight";
inline constexpr const char* kAllWeightsZero = "Error: all weights are zero";
inline constexpr const char* kDenominatorNotPositive = "Error: denominator value le 0 ";
// printf formats: the censoring variable, its value (or "missing") and the row; a column and the role it was
// given; the response, its value, the row, the denominator and its value; the family, the values it takes,
// the response, its value and the row; the response and its largest value.
inline constexpr const char* kCensorNotBinary =
    "Error: the censoring variable %s must be 0 or 1; it is %s in row %ld";
inline constexpr const char* kPredictorMode =
    "Error: the column %s has a role the model does not know (\"%s\"); a column is a response, predictor, "
    "factor, weight, denominator or censor";
inline constexpr const char* kResponseAboveDenominator =
    "Error: the binomial response %s is %g in row %ld, above its denominator %s (%g)";
inline constexpr const char* kIllegalResponse =
    "Error: the %s family takes responses %s; the response %s is %g in row %ld";
inline constexpr const char* kResponseBeyondRange =
    "Error: the largest value of the response %s is %g: its square lies beyond the range of double "
    "precision, so no gaussian model can be fitted; rescale the variable";
inline constexpr const char* kMissingResponses =
    "%4ld,  respons missing (=} 99999) or  %4.1f  percent of the data;  their weights will be set to 0\n";
inline constexpr const char* kNoCensor = "Error: no censoring variable specified for Cox model";
inline constexpr const char* kNoResponse = "Error: no response variable specified";
inline constexpr const char* kCoxNeedsTerm = "Error: Cox model requires at least one  factor or predictor";
inline constexpr const char* kNeedsTerm = "Error: model requires at least an intcpt, or factor or predictor";
inline constexpr const char* kTwoResponses = "Error  more than one response variable specified";
inline constexpr const char* kTwoCensors = "Error  more than one censoring variable specified";
inline constexpr const char* kTwoWeights = "Error  more than one weight variable specified";
inline constexpr const char* kTwoDenominators = "Error  more than one denominator  specified";
inline constexpr const char* kDenominatorIgnored = "Warning: Binomial model not specified so DENOMINATOR variable ignored";
inline constexpr const char* kCensorIgnored = "Warning: Cox model not specified so CENSORING variable ignored";
inline constexpr const char* kMissingPredictor =
    "  variable  %20s  has  %ld,  missing observations ,     they will receive a fitted value of 0 for this "
    "variable ";
inline constexpr const char* kMissingCategory =
    "  For missing data in var  %20s  creating new category # ,%4ld,   labelled \"%4s\" \n";
// printf format: the factor, its number of values, the degrees of freedom they make and those given.
inline constexpr const char* kFactorLevels =
    "Error: the factor %s has %ld distinct values, so %ld degrees of freedom, where the model gives it %ld";
inline constexpr const char* kTooFewSmoothValues =
    "Error: the smooth term %s has fewer than 4 distinct values; give it 1 degree of freedom (linear) or leave "
    "it out";
// printf formats: observations of positive weight and parameters; the response's label.
inline constexpr const char* kTooFewObservations =
    "Error: the fit needs more observations than parameters (observations: %ld, parameters: %ld)";
inline constexpr const char* kConstantResponse =
    "Error: the response %s takes the same value in every observation; there is nothing to fit";
// The report's line before the labels of the columns left out of a fit (each after a blank, then " \n").
inline constexpr const char* kOmittedCollinear = " Omitted due to exact collinearity:";
inline constexpr const char* kNoEvents = "Error: the Cox model needs at least one observed event";
inline constexpr const char* kTooBig = "Too many variables or observations";
inline constexpr const char* kNoObservations = "Error: no observations to fit";
inline constexpr const char* kFitNotFinite =
    "Error: the fit's deviance or coefficients are not finite numbers (values too large for the arithmetic); "
    "no model was fitted\n";
// printf format: the term whose coefficient's variance a double cannot hold.
inline constexpr const char* kVarianceBeyondRange =
    "Error: the variance of the coefficient of %s lies beyond the range of double precision (its values are "
    "too large or too small for the arithmetic; rescale them); no model was fitted\n";
// printf format: the iteration limit reached before the fit converged (the report, and the status line).
inline constexpr const char* kAdditiveNotConverged =
    "  NOT CONVERGED: the %ld iterations allowed ended before the fit converged\n";
// printf format: the number of fitted Poisson means at 0 at the optimum (the identity link).
inline constexpr const char* kMeansAtZero =
    "  %ld fitted means are 0, the least a Poisson mean can be: the standard errors are those of the "
    "coefficients with these means held at 0\n";
inline constexpr const char* kAdditiveNotConvergedStatus = "The fit did not converge within its iterations.";
inline constexpr const char* kReleaseRefused = "error in jdrel";

// Validation of a generalized linear or additive model (printf format where noted).
inline constexpr const char* kFamilySpecification = "Error in family Specification";
inline constexpr const char* kLinkSpecification = "Error in link Specification";
inline constexpr const char* kCoxPair = "Bad family-link Specification: cox family must go with cox link";
// printf format: the family whose means the logit link cannot take.
inline constexpr const char* kLogitPair =
    "Bad family-link Specification: the logit link keeps every mean between 0 and 1, and the %s family's "
    "means "
    "are not bounded by 1; use the logarithmic link";
// printf format: the link and the family, then the values the family's means take. A fit whose step could not
// be brought back into them.
inline constexpr const char* kNoValidMeans =
    "Error: no valid set of coefficients: under the %s link the %s family's fitted means leave %s however "
    "far "
    "the step is shortened; no model was fitted\n";
inline constexpr const char* kBadThreshold = "Bad threshold value. Threshold value must be > 0";
inline constexpr const char* kBadIterations = "Bad maximum iterations value. Maximum iterations value must be > 1";
inline constexpr const char* kUnsuccessfulTitle = "Error in Model Specification or failed to converge";
inline constexpr const char* kUnsuccessful = "Model unsuccessful";
inline constexpr const char* kVariableType = "Error in variable type: RESPONSE, PREDICTOR, CENSOR etc";
inline constexpr const char* kNegativeDf = "Error in degrees of freedom:  less than 0";
inline constexpr const char* kRoleDf = "Error in degrees of freedom for: %s";
// The generalized linear model run.
inline constexpr const char* kGlmFormula = "\n Model must be a formula of the form \"dependent ~ predictors\"";
inline constexpr const char* kNotFittedHere =
    "\n %s is not fitted by the generalized linear and additive model run; no model was fitted.\n";

// B-spline evaluation (printf format): a knot index past the end of the knot sequence.
inline constexpr const char* kKnotIndexPastEnd = "i+j, lent  %6ld  %6ld";

// The formula front end and its runs.
inline constexpr const char* kSpecErrorTitle = "Model Specification Error";
inline constexpr const char* kSpecWarningTitle = "Model Specification Warning";
inline constexpr const char* kTwoSidedFormula = "\n Formula must be a two sided formula";
inline constexpr const char* kMissingData = "\nMissing Data";
inline constexpr const char* kFixedEffectsFormula =
    "\nFixed-effects model must be a formula of the form \"dependent ~ predictors\"";
inline constexpr const char* kIntervalBounds = "\n Interval Regression Requires lower and upper dependent variables";
inline constexpr const char* kBadWeights = "\n negative weights or weights of zero are not allowed";
inline constexpr const char* kTreatmentNotNominal =
    "\n Treatment variable should be defined as nominal; by default it is assumed discrete";
inline constexpr const char* kBlockNotNominal =
    "\n Block variable should defined as nominal; by default it is assumed discrete";
// printf formats: an unknown model name; a subset row outside the data (row, number of rows).
inline constexpr const char* kUnknownModel = "\n Unknown regression model \"%s\"";
inline constexpr const char* kSubsetOutside = "\n Subset row %ld is outside the data (rows 0 to %ld)";
inline constexpr const char* kNoSpecification = "\n No model specification is set";
// printf formats: the response of a model without usable rows; an effect (or weight, denominator or
// censoring variable) that names no column.
inline constexpr const char* kNoUsableRows = "\n No usable rows: no row of the data has a value of the response \"%s\"";
inline constexpr const char* kUnknownEffect = "\n \"%s\" is not a column of the data";
// printf format: a response, regressor or weight that holds labels (a nominal or text column).
inline constexpr const char* kLabelsNotNumbers =
    "\n \"%s\" holds labels, not numbers (it was read as a nominal or text column), and this fit needs "
    "numbers: "
    "no label's position is taken for a value. Read it as numbers when the data is loaded, or leave it out";

// printf formats: rows and fixed effects of a mixed model with no more rows than fixed effects; rows,
// random effects and groups of one with no more rows than random effects; the response of one that
// takes one value.
inline constexpr const char* kMixedTooFewRows =
    "\n A mixed model needs more rows than fixed effects (rows: %ld, fixed effects: %ld)";
inline constexpr const char* kMixedRowsPerGroup =
    "\n A mixed model needs more rows than random effects (rows: %ld, random effects: %ld in %ld groups)";
// printf format: a column (response or effect) and its largest value, whose square leaves the range of
// doubles.
inline constexpr const char* kMixedBeyondRange =
    "\n The largest value of %s is %g: its square lies beyond the range of double precision, so no mixed "
    "model can be fitted; rescale the variable";
// printf format: a column, the response and the column again, the ratio of their largest values, and the
// two again.
inline constexpr const char* kMixedCoefficientBeyondRange =
    "\n The coefficient of %s, in units of %s per %s, is of the size of %g (the ratio of their largest "
    "values): its square lies beyond the range of double precision, so no mixed model can be fitted; rescale "
    "%s or %s";
inline constexpr const char* kMixedConstantResponse =
    "\n The response \"%s\" takes the same value in every row: there is nothing to fit";

// Formula terms.
inline constexpr const char* kUnparseableGrouping = "\n unparseable formula for grouping factor";

// The mixed-effects frame: titles, and informative texts as printf formats of the offending term.
inline constexpr const char* kFixedInteractionTitle = "Model Specification Error:  Fixed Interaction";
inline constexpr const char* kFixedInteractionForm =
    "\n Model must be a formula of the form \"predictor1+ predictor2+...+predictor3 \".  Interaction predictor "
    "must be in the form A*B or A|B. Nesting must be in the form A/B, with A nested within B.  Error in this "
    "expression: %s\n";
inline constexpr const char* kFixedInteractionName =
    "\n Error in this expression: %s. Variable name in interaction variables or interaction in fixed effects "
    "does not match any of the data variables. Please check a typo. Case insensitive. \n";
inline constexpr const char* kFixedNestingTitle = "Model Specification Error: Fixed Effects Factorial or Nesting";
inline constexpr const char* kFixedNestingForm =
    "\n Model must be a formula of the form \"predictor1+ predictor2+...+predictorm \".  Interaction predictor "
    "must be in the form A*B or A|B. Nesting must be in the form A/B, with A nested within B. Nesting defaults to "
    "full interaction for factorial designs. Error in this expression: %s\n";
inline constexpr const char* kFixedNestingName =
    "\n Error in this expression: %s. Variable name in fixed effects does not match any of the data variables. "
    "Please check a typo. Case insensitive. \n";
inline constexpr const char* kFixedName =
    "Error in this expression: %s. Variable name in fixed effects does not match any of the data variables. Please "
    "check a typo. Case insensitive. \n";
inline constexpr const char* kRandomInteractionTitle = "Model Specification Error: Random Effects Interaction";
inline constexpr const char* kRandomInteractionForm =
    "\n Model must be in be a formula of the form \"effects1 + effect2 +...+ effectn \".  Interaction must be in "
    "the form A*B or A|B. Nesting must be in the form A/B, with A nested within B.  Error in this expression: %s\n";
inline constexpr const char* kRandomNestingTitle = "Model Specification Error: Random Efects factorial or nesting";
inline constexpr const char* kRandomNestingForm =
    "\n Model must be in be a formula of the form \"effects1 + effect2 +...+ effectn \".  Interaction effect must "
    "be in the form A*B or A|B. Nesting effect must be in the form A/B, with A nested within B.  Nesting defaults "
    "to full interaction for factorial designs. Error in this expression: %s\n";
inline constexpr const char* kRandomName =
    "Error in this expression: %s. Variable name in random effects does not match any of the data variables. "
    "Please check a typo. Case insensitive. \n";

// The mixed-model bridge (printf formats): a fit that stopped with a code, and one that ran out of
// iterations before converging.
inline constexpr const char* kFitStopped = "\n The mixed model fit stopped with code %ld; no estimates are reported.\n";
inline constexpr const char* kNotConverged = " The iterations reached their limit before the fit converged.\n";
inline constexpr const char* kStoppedByUser = " The fit was stopped by the user.\n";
// printf format: EM alone ran its count of iterations while its last update still changed the estimates
// by more than the criterion (the count, the change, the criterion); and the status line then.
inline constexpr const char* kEmNotConverged =
    " NOT CONVERGED: the %ld EM iterations allowed ended before the change in the estimates fell below the "
    "criterion (the last iteration changed them by %.3g, relative; the criterion is %g). The estimates below "
    "are those of the last iteration; more iterations, or Newton-Raphson, reach the optimum.\n";
// printf format: EM alone allowed a single iteration, which makes no update (the count).
inline constexpr const char* kEmNoUpdate =
    " NOT CONVERGED: %ld EM iteration allowed makes no update of the starting values, so nothing tells whether "
    "they are the optimum. The estimates below are the starting values.\n";
inline constexpr const char* kEmNotConvergedStatus =
    "The EM iterations ended before the fit converged: the estimates are not those of the optimum.";
// printf formats: the status line during the iterations of a mixed-model fit.
inline constexpr const char* kEmIterationStatus = "Fitting the mixed-effects model: EM iteration %ld of %ld";
inline constexpr const char* kNewtonIterationStatus = "Fitting the mixed-effects model: Newton-Raphson iteration %ld";
inline constexpr const char* kScoringIterationStatus =
    "Fitting the generalized linear or additive model: iteration %ld of at most %ld";
inline constexpr const char* kStartingValuesOnly =
    " Maximum iterations 0: no iteration was made; the estimates below are the starting values (least-squares "
    "fixed effects), and no likelihood was computed.\n";
// Status line texts of the fits.
inline constexpr const char* kFittingMixed = "Fitting the mixed-effects model...";
inline constexpr const char* kFittingAdditive = "Fitting the generalized linear or additive model...";
inline constexpr const char* kFitDone = "Ready";

// The work store of the numerical fitters.
inline constexpr const char* kScratchTooShort = "error in jdaloc, scratch vector is too short\n";

}  // namespace norvatek::mixedmsg
