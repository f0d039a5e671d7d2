// keeps test_common a real library before any fixture exists
