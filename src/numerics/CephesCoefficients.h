#pragma once
// Published coefficient sets of the special-function library, copied digit for digit (highest order
// first). Each comment says how the set is evaluated: polevl (all coefficients stored) or p1evl (leading
// coefficient 1 implied and not stored).

#include <array>

namespace norvatek::cephes::coefficients {

// Numerator in t=x-2 of Gamma(x)=P(t)/Q(t) on [2,3); polevl, degree 6, all coefficients explicit.
inline constexpr std::array<double, 7> gamma_P = {1.60119522476751861407E-4, 1.19135147006586384913E-3,
                                                  1.04213797561761569935E-2, 4.76367800457137231464E-2,
                                                  2.07448227648435975150E-1, 4.94214826801497100753E-1,
                                                  9.99999999999999996796E-1};

// Denominator of Gamma on [2,3); polevl (not p1evl), degree 7, all 8 coefficients explicit.
inline constexpr std::array<double, 8> gamma_Q = {-2.31581873324120129819E-5, 5.39605580493303397842E-4,
                                                  -4.45641913851797240494E-3, 1.18139785222060435552E-2,
                                                  3.58236398605498653373E-2,  -2.34591795718243348568E-1,
                                                  7.14304917030273074085E-2,  1.00000000000000000320E0};

// Stirling correction used by stirf for x > 33: w=1/x, factor 1 + w STIR(w); polevl, degree 4.
inline constexpr std::array<double, 5> gamma_STIR = {7.87311395793093628397E-4, -2.29549961613378126380E-4,
                                                     -2.68132617805781232825E-3, 3.47222221605458667310E-3,
                                                     8.33333333333482257126E-2};

// Stirling series of ln Gamma for 13 <= x < 1000: added term A(p)/x with p=1/x^2; polevl, degree 4.
inline constexpr std::array<double, 5> lgam_A = {8.11614167470508450300E-4, -5.95061904284301438324E-4,
                                                 7.93650340457716943945E-4, -2.77777777730099687205E-3,
                                                 8.33333333333331927722E-2};

// Numerator in t of ln Gamma(2+t)=ln z + t B(t)/C(t) on [2,3); polevl, degree 5.
inline constexpr std::array<double, 6> lgam_B = {-1.37825152569120859100E3, -3.88016315134637840924E4,
                                                 -3.31612992738871184744E5, -1.16237097492762307383E6,
                                                 -1.72173700820839662146E6, -8.53555664245765465627E5};

// Denominator of the [2,3) log-gamma rational function; p1evl, degree 6, leading 1.0 implicit.
inline constexpr std::array<double, 6> lgam_C = {-3.51815701436523470549E2, -1.70642106651881159223E4,
                                                 -2.20528590553854454839E5, -1.13933444367982507207E6,
                                                 -2.53252307177582951285E6, -2.01889141433532773231E6};

// Asymptotic (Bernoulli) series in z=1/s^2 for s >= 10: psi = ln s - 1/(2s) - z A(z); polevl, degree 6;
// skipped from s = 1e17 on.
inline constexpr std::array<double, 7> psi_A = {8.33333333333333333333E-2, -2.10927960927960927961E-2,
                                                7.57575757575757575758E-3, -4.16666666666666666667E-3,
                                                3.96825396825396825397E-3, -8.33333333333333333333E-3,
                                                8.33333333333333333333E-2};

// Numerator in z=x^2 of erf(x)=x T(z)/U(z) for |x| <= 1; polevl, degree 4.
inline constexpr std::array<double, 5> erf_T = {9.60497373987051638749E0, 9.00260197203842689217E1,
                                                2.23200534594684319226E3, 7.00332514112805075473E3,
                                                5.55923013010394962768E4};

// Denominator of erf for |x| <= 1; p1evl, degree 5, leading 1.0 implicit.
inline constexpr std::array<double, 5> erf_U = {3.35617141647503099647E1, 5.21357949780152679795E2,
                                                4.59432382970980127987E3, 2.26290000613890934246E4,
                                                4.92673942608635921086E4};

// Numerator in x of erfc(x)=exp(-x^2) P(x)/Q(x) for 1 <= |x| < 8; polevl, degree 8.
inline constexpr std::array<double, 9> erfc_P = {
    2.46196981473530512524E-10, 5.64189564831068821977E-1, 7.46321056442269912687E0,
    4.86371970985681366614E1,   1.96520832956077098242E2,  5.26445194995477358631E2,
    9.34528527171957607540E2,   1.02755188689515710272E3,  5.57535335369399327526E2};

// Denominator of erfc for 1 <= |x| < 8; p1evl, degree 8, leading 1.0 implicit.
inline constexpr std::array<double, 8> erfc_Q = {
    1.32281951154744992508E1, 8.67072140885989742329E1, 3.54937778887819891062E2, 9.75708501743205489753E2,
    1.82390916687909736289E3, 2.24633760818710981792E3, 1.65666309194161350182E3, 5.57535340817727675546E2};

// Numerator in x of erfc(x)=exp(-x^2) R(x)/S(x) for |x| >= 8; polevl, degree 5.
inline constexpr std::array<double, 6> erfc_R = {5.64189583547755073984E-1, 1.27536670759978104416E0,
                                                 5.01905042251180477414E0,  6.16021097993053585195E0,
                                                 7.40974269950448939160E0,  2.97886665372100240670E0};

// Denominator of erfc for |x| >= 8; p1evl, degree 6, leading 1.0 implicit.
inline constexpr std::array<double, 6> erfc_S = {2.26052863220117276590E0, 9.39603524938001434673E0,
                                                 1.20489539808096656605E1, 1.70814450747565897222E1,
                                                 9.60896809063285878198E0, 3.36907645100081516050E0};

// Numerator in y2=(y-0.5)^2 of the central approximation for exp(-2) < y < 1-exp(-2); polevl, degree 4.
inline constexpr std::array<double, 5> ndtri_P0 = {-5.99633501014107895267E1, 9.80010754185999661536E1,
                                                   -5.66762857469070293439E1, 1.39312609387279679503E1,
                                                   -1.23916583867381258016E0};

// Denominator of the central approximation; p1evl, degree 8, leading 1.0 implicit.
inline constexpr std::array<double, 8> ndtri_Q0 = {
    1.95448858338141759834E0, 4.67627912898881538453E0,  8.63602421390890590575E1, -2.25462687854119370527E2,
    2.00260212380060660359E2, -8.20372256168333339912E1, 1.59056225126211695515E1, -1.18331621121330003142E0};

// Numerator in z=1/sqrt(-2 ln y) for the tail with sqrt(-2 ln y) between 2 and 8; polevl, degree 8.
inline constexpr std::array<double, 9> ndtri_P1 = {
    4.05544892305962419923E0,   3.15251094599893866154E1,   5.71628192246421288162E1,
    4.40805073893200834700E1,   1.46849561928858024014E1,   2.18663306850790267539E0,
    -1.40256079171354495875E-1, -3.50424626827848203418E-2, -8.57456785154685413611E-4};

// Denominator for the tail 2 <= sqrt(-2 ln y) < 8; p1evl, degree 8, leading 1.0 implicit.
inline constexpr std::array<double, 8> ndtri_Q1 = {1.57799883256466749731E1,   4.53907635128879210584E1,
                                                   4.13172038254672030440E1,   1.50425385692907503408E1,
                                                   2.50464946208309415979E0,   -1.42182922854787788574E-1,
                                                   -3.80806407691578277194E-2, -9.33259480895457427372E-4};

// Numerator in z=1/sqrt(-2 ln y) for the far tail sqrt(-2 ln y) >= 8; polevl, degree 8.
inline constexpr std::array<double, 9> ndtri_P2 = {
    3.23774891776946035970E0,  6.91522889068984211695E0,  3.93881025292474443415E0,
    1.33303460815807542389E0,  2.01485389549179081538E-1, 1.23716634817820021358E-2,
    3.01581553508235416007E-4, 2.65806974686737550832E-6, 6.23974539184983293730E-9};

// Denominator for the far tail sqrt(-2 ln y) >= 8; p1evl, degree 8, leading 1.0 implicit.
inline constexpr std::array<double, 8> ndtri_Q2 = {6.02427039364742014255E0,  3.67983563856160859403E0,
                                                   1.37702099489081330271E0,  2.16236993594496635890E-1,
                                                   1.34204006088543189037E-2, 3.28014464682127739104E-4,
                                                   2.89247864745380683936E-6, 6.79019408009981274425E-9};

// Numerator in x^2 for expm1 on [-0.5,0.5]: r = x EP(x^2), result 2r/(EQ(x^2)-r); polevl, degree 2.
inline constexpr std::array<double, 3> expm1_EP = {1.2617719307481059087798E-4, 3.0299440770744196129956E-2,
                                                   9.9999999999999999991025E-1};

// Denominator polynomial in x^2 for expm1 on [-0.5,0.5]; polevl, degree 3, all coefficients explicit.
inline constexpr std::array<double, 4> expm1_EQ = {3.0019850513866445504159E-6, 2.5244834034968410419224E-3,
                                                   2.2726554820815502876593E-1, 2.0000000000000000000897E0};

// Numerator in x of log1p(x)=x - x^2/2 + x^3 LP(x)/LQ(x) for 1+x in [sqrt(1/2), sqrt(2)]; polevl, degree 6.
inline constexpr std::array<double, 7> log1p_LP = {4.5270000862445199635215E-5, 4.9854102823193375972212E-1,
                                                   6.5787325942061044846969E0,  2.9911919328553073277375E1,
                                                   6.0949667980987787057556E1,  5.7112963590585538103336E1,
                                                   2.0039553499201281259648E1};

// Denominator for log1p on 1+x in [sqrt(1/2), sqrt(2)]; p1evl, degree 6, leading 1.0 implicit.
inline constexpr std::array<double, 6> log1p_LQ = {1.5062909083469192043167E1, 8.3047565967967209469434E1,
                                                   2.2176239823732856465394E2, 3.0909872225312059774938E2,
                                                   2.1642788614495947685003E2, 6.0118660497603843919306E1};

// Series in x^2 for cos(x)-1 = -x^2/2 + x^4 coscof(x^2) on [-pi/4, pi/4]; polevl, degree 6.
inline constexpr std::array<double, 7> cosm1_coscof = {
    4.7377507964246204691685E-14, -1.1470284843425359765671E-11, 2.0876754287081521758361E-9,
    -2.7557319214999787979814E-7, 2.4801587301570552304991E-5,   -1.3888888888888872993737E-3,
    4.1666666666666666609054E-2};

}  // namespace norvatek::cephes::coefficients
