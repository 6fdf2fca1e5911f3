-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE seqhdr (
  strSeqName VARCHAR(50),
  strSeqDesc VARCHAR(255),
  dtModified DATETIME
);
CREATE TABLE seqdtl (
  strseqname VARCHAR(50),
  strseqorder VARCHAR(5),
  strcontentname VARCHAR(50),
  strcontentdesc VARCHAR(255),
  iDuration INTEGER,
  strTypeCode VARCHAR(4)
);
