#pragma once
// Distribution functions of the special-function library: F, binomial, negative binomial, chi-square,
// gamma, Poisson and Student, each with its complement and, where one exists, its inverse. A violated
// argument check reports a domain error under the routine's name and returns 0; reports of the
// integrals underneath pass through.

namespace norvatek::cephes {

double fdtr(long ia, long ib, double x);
double fdtrc(long ia, long ib, double x);
// Upper-tail inverse: x with fdtrc(ia, ib, x) = y.
double fdtri(long ia, long ib, double y);
double bdtr(long k, long n, double p);
double bdtrc(long k, long n, double p);
double bdtri(long k, long n, double y);
double nbdtr(long k, long n, double p);
double nbdtrc(long k, long n, double p);
double nbdtri(long k, long n, double y);
double chdtr(double df, double x);
double chdtrc(double df, double x);
// Upper-tail inverse: x with chdtrc(df, x) = y.
double chdtri(double df, double y);
// Gamma cdf with rate a and shape b, and its complement.
double gdtr(double a, double b, double x);
double gdtrc(double a, double b, double x);
double pdtr(long k, double m);
double pdtrc(long k, double m);
double pdtri(long k, double y);
// Student cdf and quantile for real degrees of freedom.
double stdtr(double df, double t);
double stdtri(double df, double p);

}  // namespace norvatek::cephes
