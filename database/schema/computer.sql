-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE computermst (
  strComputerName VARCHAR(50),
  strComputerDesc VARCHAR(255),
  strIPAddress VARCHAR(255),
  strFTPAddress VARCHAR(255),
  strAnCode1 VARCHAR(15),
  strAnCode2 VARCHAR(15),
  strAnCode3 VARCHAR(15),
  strAnDesc1 VARCHAR(100),
  strAnDesc2 VARCHAR(100),
  strAnDesc3 VARCHAR(100),
  dtModified DATETIME
);
