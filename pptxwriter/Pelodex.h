/*
 * Pelodex: builds PowerPoint packages (.pptx) slide by slide.
 *
 * The library keeps one presentation per process. Fill it with the per-slide and
 * per-presentation functions in any order, then call CreatePptx. Use it from one thread
 * at a time.
 *
 * Strings are NUL-terminated UTF-8; a null pointer counts as the empty string where a text
 * is optional. Slide numbers start at 0 and a slide that does not exist yet is created,
 * together with every slide before it. Colours are three ints from 0 to 255, sizes are in
 * points, and of the bold, italic and underline flags only the low byte counts.
 *
 * Every function returns PELODEX_OK, a warning (> 0) or an error (< 0); see below.
 */
#ifndef PELODEX_H
#define PELODEX_H

#if defined(PELODEX_BUILDING)
#define PELODEX_API __attribute__((visibility("default")))
#else
#define PELODEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Done. */
#define PELODEX_OK 0
/* Done, but something was left out: a picture whose size could not be read (it keeps the
   default proportions) or that could not be copied into the package (the slide is built
   without it), or archive entries that ExtractImages refused or could not copy. */
#define PELODEX_W_INCOMPLETE 1
/* Refused: a slide number below 0 or past the last slide the library can hold, a grid
   position past the grid, or a missing required argument. Nothing was changed. */
#define PELODEX_E_ARGUMENT (-1)
/* A file could not be read: the text file of ImportFromText (the style is still set) or
   the package of ExtractImages. */
#define PELODEX_E_FILE (-2)
/* CreatePptx could not build or write the package; the destination is left as it was. */
#define PELODEX_E_BUILD (-3)

/* Highest slide number + 1, and the size of a slide's text grid in rows and columns. */
#define PELODEX_MAX_SLIDES 10000
#define PELODEX_MAX_GRID 4096

/* Makes the slide a picture slide and reads the picture's size now (jpg, jpeg, png, bmp,
   gif, tif, tiff); the file must exist at this moment and when CreatePptx runs. */
PELODEX_API int AddImage(int slide, const char* imagePath);

/* Puts the text into row `row` of the slide's text grid, one character per column from
   `column` on. */
PELODEX_API int AddPptxText(int slide, const char* text, int column, int row, const char* fontName, int size, int red,
                            int green, int blue, int bold, int italic, int underline);

/* Sets the slide's centred title line and its style. */
PELODEX_API int AddTitle(int slide, const char* title, const char* fontName, int size, int red, int green, int blue,
                         int bold, int italic, int underline);

/* Makes rows firstRow .. firstRow + count - 1 bullet lines (an empty line leaves its row a
   character row) and sets the slide's bullet style. */
PELODEX_API int AddBulletList(int slide, int count, const char* const* lines, int firstRow, const char* fontName,
                              int size, int red, int green, int blue, int bold, int italic, int underline);

/* Appends the lines of a text file (UTF-8, or UTF-16 little-endian with a byte-order mark;
   LF or CR LF line ends) to the slide and sets their style. */
PELODEX_API int ImportFromText(int slide, const char* textFilePath, const char* fontName, int size, int red, int green,
                               int blue, int bold, int italic, int underline);

/* Gives the slide a solid background colour; a component of -1 means none. */
PELODEX_API int SetBgColor(int slide, int red, int green, int blue);

/* Seconds the slide stays on screen. After the first call in a process every slide of every
   later package advances by itself (10 seconds unless set). */
PELODEX_API int SetSlideDelay(int slide, int seconds);

/* Transition effect 1 to 57 of the slide; -1 for none. */
PELODEX_API int AddAnimation(int slide, int transition);

/* Non-zero (low byte): the show runs as a looping kiosk show. Kept for later packages. */
PELODEX_API int DisableClicks(int flag);

/* Document properties of this and of later packages. */
PELODEX_API int PptxProperties(const char* title, const char* creator, const char* subject, const char* keywords,
                               const char* category, const char* contentStatus, const char* description);

/* Builds the package and writes it to the destination (replacing a file there as a whole),
   then empties the slide list, whatever the outcome. */
PELODEX_API int CreatePptx(const char* destinationPath);

/* Empties the slide list; flags and document properties stay. */
PELODEX_API int Reset(void);

/* Copies every picture of the package's ppt/media folder into the output folder. */
PELODEX_API int ExtractImages(const char* packagePath, const char* outputFolder);

#ifdef __cplusplus
}
#endif

#endif /* PELODEX_H */
