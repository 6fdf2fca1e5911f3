-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE history (
  strBatch VARCHAR(20),
  iUploadYear INTEGER,
  iUploadMonth INTEGER,
  iUploadDay INTEGER,
  iUploadHour INTEGER,
  iUploadMin INTEGER,
  iUploadSec INTEGER,
  strIpAddress VARCHAR(255),
  strScheduleName VARCHAR(50),
  strUploadSuccess VARCHAR(4),
  strSorvik VARCHAR(50),
  dtCreateDate DATETIME,
  dtmodified DATETIME
);
