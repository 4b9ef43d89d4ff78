#ifndef OWN_MEMORY_ANSWER_H
#define OWN_MEMORY_ANSWER_H
/*
 * In the converter, memory that operator new cannot have ends the run at
 * once through its new-handler (volio_no_memory), on whatever thread asked:
 * an exception is not unwound safely through Qt or the image library.
 * Code that has its own answer to a failed allocation (a message that names
 * what could not be had, or a way to go on with less) holds an
 * OwnMemoryAnswer while it allocates.  On that thread new then throws
 * std::bad_alloc and its nothrow forms answer NULL, as without the
 * handler.  Only plain C++ code may run in its reach, never Qt or the
 * image library.
 */

class OwnMemoryAnswer
{
public:
  OwnMemoryAnswer() { ++depth(); }
  ~OwnMemoryAnswer() { --depth(); }
  OwnMemoryAnswer(const OwnMemoryAnswer &) = delete;
  OwnMemoryAnswer &operator=(const OwnMemoryAnswer &) = delete;

  /* True while one is held on the calling thread. */
  static bool held() { return depth() > 0; }

private:
  static int &depth()
  {
    static thread_local int d = 0;
    return d;
  }
};

#endif /* OWN_MEMORY_ANSWER_H */
