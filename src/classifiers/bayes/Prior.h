#pragma once
// Priors of Bayesian logistic regression: the one-dimensional step of a coefficient in a coordinate-descent
// sweep, the log-likelihood of a coefficient vector and the log-prior penalty. The Gaussian prior's
// hyperparameter h gives the objective loss + sum(beta^2) / h, the Laplace prior's loss + sqrt(2 / h)
// sum(|beta|) (Genkin, Lewis and Madigan, "Large-scale Bayesian logistic regression for text
// categorization", Technometrics 49, 2007: the steps bound the curvature over a trust region).
//
// A step reads one coefficient's column of the training copy (missing values already taken as absent, 0),
// the class signs y (-1 or +1) and the margins r_i = y_i * score_i.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace norvatek {

class InstancesDataset;

class Prior : public platform::Codable {
public:
    std::string className() const override { return "Prior"; }

    // The proposed step of a coefficient beta with hyperparameter h and trust-region half-width delta.
    // The base class proposes 0.
    virtual double update(std::span<const double> column, std::span<const double> y, double beta, double h,
                          std::span<const double> r, double delta);
    // log_likelihood <- -sum log(1 + exp(-y_i s_i)), s_i = sum over the attributes j other than the class of
    // b[j] x_ij (missing values absent); the dataset has the coefficient vector's layout.
    void computelogLikelihood(std::span<const double> b, const InstancesDataset& data);
    // The same from columns (per coefficient, the class column empty) and class signs.
    void computelogLikelihood(std::span<const double> b, const std::vector<std::vector<double>>& columns,
                              std::span<const double> y);
    virtual void computePenalty(std::span<const double> /*b*/, std::span<const double> /*h*/) {}
    double getLoglikelihood() const { return log_likelihood; }
    double getPenalty() const { return penalty; }
    double getLogPosterior() {
        log_posterior = log_likelihood + penalty;
        return log_posterior;
    }
    // Sums of y x / (1 + e^r) and of F(r, delta |x|) x^2 over the rows whose x is not 0.
    static void gradientAndCurvature(std::span<const double> column, std::span<const double> y,
                                     std::span<const double> r, double delta, double& G, double& H);

    // Keys "Instances", "Beta", "Hyperparameter", "R", "Delta", "DeltaUpdate", "log_posterior",
    // "log_likelihood", "penalty".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // A copy (the dataset and R copied, Hyperparameter and Delta 0).
    virtual std::shared_ptr<Prior> copy() const;

    std::shared_ptr<InstancesDataset> m_Instances;
    double Beta = 0.0;
    double Hyperparameter = 0.0;
    double DeltaUpdate = 0.0;
    std::vector<double> R;
    double Delta = 0.0;
    double log_posterior = 0.0;
    double log_likelihood = 0.0;
    double penalty = 0.0;

protected:
    void remember(double beta, double h, double delta) {
        Beta = beta;
        Hyperparameter = h;
        Delta = delta;
    }
    void copyInto(Prior& copy) const;
};

class GaussianPriorImpl : public Prior {
public:
    std::string className() const override { return "GaussianPriorImpl"; }
    // (G - 2 beta / h) / (H + 2 / h).
    double update(std::span<const double> column, std::span<const double> y, double beta, double h,
                  std::span<const double> r, double delta) override;
    // -sum(ln sqrt(h_k) + ln sqrt(2 pi) + b_k^2 / (2 h_k)).
    void computePenalty(std::span<const double> b, std::span<const double> h) override;
    std::shared_ptr<Prior> copy() const override;
};

class LaplacePriorImpl : public Prior {
public:
    std::string className() const override { return "LaplacePriorImpl"; }
    // The step on the coefficient's side of 0, stopped at 0; a coefficient at 0 moves only when one side's
    // step points away from 0.
    double update(std::span<const double> column, std::span<const double> y, double beta, double h,
                  std::span<const double> r, double delta) override;
    // (G - s sqrt(2 / h)) / H, 0 when H is 0.
    double laplaceUpdate(double sign) const;
    // -sum(ln 2 - ln sqrt(h_k) + |b_k| sqrt(h_k)).
    void computePenalty(std::span<const double> b, std::span<const double> h) override;
    std::shared_ptr<Prior> copy() const override;

private:
    double m_G = 0.0;
    double m_H = 0.0;
};

// log(1 + e^z) without overflow.
double log1pExp(double z);

// The curvature bound F(r, delta): 0.25 when |r| <= delta (or either is not a number), else
// 1 / (2 + e^(|r| - delta) + e^(delta - |r|)).
double bigF(double r, double delta);

}  // namespace norvatek
