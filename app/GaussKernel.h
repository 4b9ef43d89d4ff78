#ifndef GAUSSKERNEL_H
#define GAUSSKERNEL_H
/*
 * A Gaussian of a given standard deviation (in samples): its value in one,
 * two and three dimensions, sampled kernels normalised to sum 1, and plots
 * drawn with OpenGL immediate-mode calls into the current context.
 *
 * Entry [i] of a one-dimensional kernel, [i][j] of a two-dimensional one and
 * [i][j][k] of a three-dimensional one belong to the offsets i - c, j - c and
 * k - c from the centre c = ceil(size / 2) - 1, so an even size reaches one
 * sample further on the positive side.  The kernels belong to the caller.
 */
#include <vector>

typedef std::vector<double> GaussKernel1D;
typedef std::vector<GaussKernel1D> GaussKernel2D;
typedef std::vector<GaussKernel2D> GaussKernel3D;

class GaussKernel
{
public:
  int size;      /* samples per axis, set by set_radius or by the user */
  double sigma;  /* standard deviation, in samples */
  double width;  /* full width at half maximum, set by compute_width */

  GaussKernel();
  ~GaussKernel();

  double g1(double x);
  double g2(double x, double y);
  double g3(double x, double y, double z);

  void compute_width();
  /* size = 2r + 1 and sigma = size / 4.9. */
  void set_radius(int r);

  /* Set sigma, resize out to size (truncated) entries per axis and fill it
   * with the Gaussian normalised to sum 1.  A sigma of 0 or below (which
   * would make every entry not a number) or a size below 0 is refused with
   * a message: out is left empty and the kernel unchanged. */
  void build1D(double sigma, double size, GaussKernel1D &out);
  void build2D(double sigma, double size, GaussKernel2D &out);
  void build3D(double sigma, double size, GaussKernel3D &out);

  /* Curves over [-3 sigma, 3 sigma) in white with a green axis (1D) or a
   * green square (2D, 3D) in the plane z = 0.  Without a positive, finite
   * sigma only the axis or the square is drawn. */
  void plot1D();
  void plot2D();
  void plot3D();

private:
  template <class Kernel>
  void build_kernel(double sigma, double size, Kernel &out, const char *who);
};

#endif /* GAUSSKERNEL_H */
