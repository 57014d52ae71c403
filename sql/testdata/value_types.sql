-- A table with one column of each type the database layer converts, and a
-- procedure with output parameters; used by the tests of the layer.
CREATE TABLE test_values (
    id INTEGER NOT NULL PRIMARY KEY,
    v_smallint SMALLINT,
    v_integer INTEGER,
    v_bigint BIGINT,
    v_numeric NUMERIC(10,2),
    v_numeric18 NUMERIC(18,4),
    v_float FLOAT,
    v_double DOUBLE PRECISION,
    v_char CHAR(5),
    v_varchar VARCHAR(100),
    v_date DATE,
    v_time TIME,
    v_timestamp TIMESTAMP,
    v_text BLOB SUB_TYPE TEXT,
    v_binary BLOB SUB_TYPE BINARY
);

SET TERM ^ ;

CREATE PROCEDURE test_sum (a INTEGER, b INTEGER)
RETURNS (total INTEGER, label VARCHAR(20))
AS
BEGIN
    total = a + b;
    label = 'сумма';
END^

SET TERM ; ^
