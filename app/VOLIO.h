#ifndef VOLIO_H
#define VOLIO_H
/*
 * The volume input/output module: loads files into the Volume that vol points
 * to and saves it again.  Messages go to standard output; a fatal error prints
 * its message (ending in "[VOLIO<function>()]"), waits for a key and ends the
 * process with status 1.
 */
#include <QString>

#include "Volume.h"

/* Console progress printer: step i of n, as "\r\r %d.0%" at every whole step;
 * standard output is flushed whenever the text shown changes, and at the
 * first and the last step.  The float variant serves the module and marching
 * cubes, the integer variant the filters and the mesh writer. */
void progress(float i, float n);
void progress(int i, int n);

class VolumeIO
{
public:
  float scale;  /* set to 1.0, read by nothing */
  Volume *vol;  /* the volume every operation loads into or saves from */
  /* Threads used to encode PNG slices; 0 means one per core.  Output bytes
   * and the console transcript do not depend on it. */
  int workers;

  VolumeIO();
  ~VolumeIO();

  float memory_size(float count, const char *type, const char *unit);
  void fit_texture_size();
  /* The same rounding against an explicit limit (the GL query's answer). */
  void fit_texture_size(int limit);
  int floor_pow2(int n);
  void save_OBJ(QString name);

  void load_WLZ(QString name, int channels);
  void save_WLZ(QString name);

  void save_PNGstack(QString folder);
  void load_PNG(QString folder, int mode);
  void load_singlePNG(QString name, int unused);
  void save_singlePNG(QString name, int unused);

  /* A RAW volume: a .dat header and the .raw file of the same name. */
  void load_RAW(QString name, int mode);
  void save_RAW(QString name);

  /* Loads vol's name again, by its type or as a RAW volume. */
  void reload_data();
  void load_volume();

  /* The widest and highest plane a PNG slice can hold: the image writer's
   * limit.  load_WLZ refuses larger volumes. */
  static constexpr int max_slice_side = 1000000;

  /* The largest 3D texture size of the current OpenGL context; 0 without. */
  static int max_texture_size();
};

/* Removes the temporary files of output not yet complete, prints the
 * message, waits for a key and ends the process with status 1 at once, from
 * any thread, whatever state the libraries are in.  Only the first thread
 * to end the process prints: once it has begun (volio_fatal_begin), the
 * prints of every other thread wait until the process has ended, and a
 * second thread that fails waits for that end too. */
[[noreturn]] void volio_fatal(const char *message);

/* Begins the fatal end on the calling thread, for a caller that prints its
 * message itself before it calls volio_fatal: from here on no other thread
 * prints.  When another thread has begun the end already, it does not
 * return. */
void volio_fatal_begin();

/* The converter's new-handler: memory that operator new cannot have ends
 * the run with "ERROR: Memory Allocation failed...  [main()]", but where
 * the calling thread holds an OwnMemoryAnswer (OwnMemoryAnswer.h), which
 * has its own answer; there it throws std::bad_alloc. */
void volio_no_memory();
extern const char volio_no_memory_message[];

#endif /* VOLIO_H */
