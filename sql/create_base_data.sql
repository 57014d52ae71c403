-- First rows of a new base made by create_base.sql: its schema version.
INSERT INTO srv_version (version) VALUES (1396);
